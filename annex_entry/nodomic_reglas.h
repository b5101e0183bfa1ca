#pragma once
// Non-domiciled beneficiaries (TMPF863NODOMIC) and their services (TMPF863GNDOMRRTA), both
// working copies that the return's save stores together: checks, amounts and stores, without
// widgets.

#include "annex_entry/anexo_reglas.h"

#include <vector>

namespace anexo {

// ---- the beneficiary (frmNoDomic)
struct DatosNoDomic {
    std::string sTipoDoc;
    std::string sNumDoc;
    std::string sBeneficiario;
    std::string sEntradaPais; // chosen country entry
    std::string sDireccion;
    std::string sSinRetencion;
    std::string sConRetencion;
    std::string sMontoRetenido;
};

Resultado fValidaNoDomic(const DatosNoDomic &d);
// An amount box as stored: digits only, "0" for an empty box.
std::string fMontoNoDomic(const std::string &sTexto);
// True when the return holds the beneficiary with that document (with `bSemana`, only on
// semana 0).
bool ExisteNoDomic(const std::string &sRuc, const std::string &sTipoDoc,
                   const std::string &sNumDoc, bool bSemana = false);
// Adds the row or edits the one with the document of `d`.
void GrabarNoDomic(const std::string &sRuc, const DatosNoDomic &d);

// ---- the services of one beneficiary
// The document's services in the working copy, every column of every row, as they stood
// when taken.
struct ServiciosGuardados {
    std::vector<std::string> campos;
    std::vector<std::vector<dao::Value>> filas;

    bool operator==(const ServiciosGuardados &) const = default;
};
ServiciosGuardados fGuardaServicios(const std::string &sRuc, const std::string &sTipoDoc,
                                    const std::string &sNumDoc);
// Puts the document's services back exactly as `guardados` holds them, in one transaction;
// nothing is written when they already stand so.
void RestauraServicios(const std::string &sRuc, const std::string &sTipoDoc,
                       const std::string &sNumDoc, const ServiciosGuardados &guardados);
void EliminarServicio(const std::string &sRuc, const std::string &sTipoDoc,
                      const std::string &sNumDoc, const std::string &sCodDenom);
// The record source of the services list.
Seleccion fServiciosBeneficiario(const std::string &sRuc, const std::string &sTipoDoc,
                                 const std::string &sNumDoc);
// Total base and total retained as the list shows them ("" when there is no service).
struct TotalesServicios {
    std::string sBase;
    std::string sRetenido;

    bool operator==(const TotalesServicios &) const = default;
};
TotalesServicios fTotalesServicios(const std::string &sRuc, const std::string &sTipoDoc,
                                   const std::string &sNumDoc);

// ---- one service (frmGastosNoDomDet)
// The service list entry of a PARAM 917 row: code to 12, five blanks, description (70),
// sixty blanks, percentage (6), five blanks, rate (6).
std::string fEntradaServicio(const std::string &sArgumento, const std::string &sFuncion);
// The percentage of the entry as a plain number ("" for a service without percentage).
std::string fPorcentajeServicio(const std::string &sEntrada);
bool fTieneTasa(const std::string &sEntrada);
// The base: percentage / 100 x cost, as "###,###,###,##0.00".
std::string fBaseServicio(const std::string &sTasa, const std::string &sGastoCosto);
// The tribute: the entry's rate / 100 x the base rounded to whole units.
std::string fTributoServicio(const std::string &sEntrada, const std::string &sBase);

struct DatosServicio {
    std::string sEntrada;
    std::string sGastoCosto;
    std::string sTasa;
    std::string sBaseImp;
    std::string sTributo;
};
Resultado fValidaServicio(const DatosServicio &d);
bool ExisteGasto(const std::string &sRuc, const std::string &sTipoDoc, const std::string &sNumDoc,
                 const DatosServicio &d);
void GrabarGasto(const std::string &sRuc, const std::string &sTipoDoc, const std::string &sNumDoc,
                 const DatosServicio &d);

} // namespace anexo
