#pragma once
// The family's utility component: text padding, file and character tests, key filters and
// the check rules (RUC, order number, import file names). Texts are UTF-8.

#include <string>
#include <string_view>

class Utilitarios {
public:
    bool ExisteArchivo(const std::string &path) const;
    // 11 digits whose last is the modulus-11 check digit over the first ten.
    bool ValidaRUC(std::string_view ruc) const;
    std::string CaracterControl(std::string_view text) const;
    // Unchanged when the text is longer than the width.
    std::string RellenaDerecha(std::string_view text, int width) const;
    std::string RellenaIzquierda(std::string_view text, int width) const;
    std::string Rellena(std::string_view text, int width, char fill) const;
    bool EsNumerico(std::string_view text, int a = 0, int b = 0, int c = 0) const;
    bool EsAlfanumerico(std::string_view text, int a = 0, int b = 0) const;
    bool ValidaRangoFecha(std::string_view date, std::string_view from,
                          std::string_view to) const;
    bool ValidaNumeroOrden(std::string_view controlNumber, std::string_view orderFirst,
                           std::string_view orderSecond) const;
    // Key filters: the key to keep (possibly changed), 0 to drop it.
    int FiltraNumero(int keyAscii, int decimalPoint = 0, int a = 0, int b = 0) const;
    int FiltraDocumento(int keyAscii, int a = 0, int b = 0) const;
    int FiltraNombre(int keyAscii) const;
    int FiltraApellido(int keyAscii, int a = 0) const;
};
