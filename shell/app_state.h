#pragma once
// The program-wide values of rentform: one instance for the whole run, owned by the shell.
// The main window's load fills them (form, period, settings, database); screens read them
// and never close the database. Texts are UTF-8. No widgets: the engines read it too.

#include "platform/dao/dao.h"
#include "platform/utilitarios/utilitarios.h"

#include <memory>
#include <string>

struct AppState {
    // The family's utility component, created first at start-up.
    Utilitarios gUtilitarios;

    // The open shared database.
    std::unique_ptr<dao::Database> gdbBase;

    std::string gsFormulario = "0863";
    std::string gsPeriodo = "2003";
    std::string gsSysPath;   // SysPath as written in the settings, ending with "/"
    std::string gsBaseDatos; // DBPath followed directly by DBName
    std::string gsRutaRpt;   // gsSysPath + "RPT", no separator added
    std::string gsUsuario;   // SysUser

    // Menu option of the main window (0 new, 1 modify/banks/order number, 2 countries,
    // 3 delete of a sent return or UIT) and printing of sent returns.
    int giOpcion = 0;
    bool gbHistorico = false;

    // State of the open return: 0 after loading; 1 or 3 while saving as the completeness
    // check passes or fails; 1 when the save ends.
    int giEstadoDecl = 0;
    std::string gsFactorDic; // December 2003 price index
    std::string gsTasa;      // rate of box 113: "15", "27", "30", "10" or "5"

    std::string gsAcepta;  // "A" once the inconsistencies dialog was accepted
    std::string gsArchivo; // text file to show or print

    // Exchanged with the location picker.
    std::string gsUbigeo;
    std::string gsModoUbigeo;

    // A non-domiciled beneficiary's row handed to its entry screen.
    // The row handed to the loss and non-domiciled entry screens: the RUC and, for the loss
    // screen, "0" new or "1" modify; then the row's values.
    std::string gsRucAnexo;
    std::string gsModoAnexo;
    std::string gsAnexoTipoDoc;
    std::string gsAnexoNumDoc;
    std::string gsAnexoBeneficiario;
    std::string gsAnexoPais;
    std::string gsAnexoDireccion;
    std::string gsAnexoSinRetencion;
    std::string gsAnexoConRetencion;
    std::string gsAnexoRetenido;
};

// The one instance.
AppState &app_state();
