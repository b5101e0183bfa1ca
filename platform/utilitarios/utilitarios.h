#pragma once
// The family's utility component: text padding, file and character tests, key filters and
// the check rules (RUC, order number, import file names). Texts are UTF-8; widths count
// characters. Key codes are character codes (Unicode, which is Windows-1252 for letters).
//
// Check rules (ours):
// - RUC: 11 digits; the last is 11 - (sum mod 11) over the first ten digits weighted
//   5,4,3,2,7,6,5,4,3,2, where 10 gives 0 and 11 gives 1.
// - Check character (CaracterControl): over the digits of the text, left to right, weighted
//   3,7,1,3,7,1,...; the character is the digit (10 - sum mod 10) mod 10. Other characters
//   do not count.
// - Order number against control number (ValidaNumeroOrden): the control number is digits
//   only (two at least), the first part at most 8 digits and the second at most 2 (an empty
//   part reads 0); the number fits when the control number ends with the two digits
//   (first * 100 + second) mod 97 (DigitosOrden).

#include <string>
#include <string_view>

class Utilitarios {
public:
    bool ExisteArchivo(const std::string &path) const;
    // 11 digits whose last is the modulus-11 check digit over the first ten.
    bool ValidaRUC(std::string_view ruc) const;
    // The text followed by its check character.
    std::string CaracterControl(std::string_view text) const;
    // Unchanged when the text is longer than the width.
    std::string RellenaDerecha(std::string_view text, int width) const;
    std::string RellenaIzquierda(std::string_view text, int width) const;
    // The text followed by the fill character up to the width; unchanged when longer.
    std::string Rellena(std::string_view text, int width, char fill) const;
    // Digits only; an empty text is not a number.
    bool EsNumerico(std::string_view text, int a = 0, int b = 0, int c = 0) const;
    // Letters A-Z/a-z and digits only; an empty text fails.
    bool EsAlfanumerico(std::string_view text, int a = 0, int b = 0) const;
    // All three "dd/mm/yyyy"; true when the date is a real date within the bounds, both
    // included.
    bool ValidaRangoFecha(std::string_view date, std::string_view from, std::string_view to) const;
    bool ValidaNumeroOrden(std::string_view controlNumber, std::string_view orderFirst,
                           std::string_view orderSecond) const;
    // The two digits a control number ends with for that order number; empty when a part
    // is not digits or too long. Used by whoever issues control numbers (the demo database).
    static std::string DigitosOrden(std::string_view orderFirst, std::string_view orderSecond);
    // Key filters: the key to keep (possibly changed), 0 to drop it.
    // Digits and Backspace; the point "." too when decimalPoint is not 0 (the callers pass -1).
    int FiltraNumero(int keyAscii, int decimalPoint = 0, int a = 0, int b = 0) const;
    // Letters A-Z/a-z, digits and Backspace.
    int FiltraDocumento(int keyAscii, int a = 0, int b = 0) const;
    // Names and addresses: letters upper-cased, a marked letter of the code page as its bare
    // capital (ñ and Ñ give N, á gives A, ü gives U); other printable keys and Backspace as
    // typed; other control keys dropped.
    int FiltraNombre(int keyAscii) const;
    // Surnames, first names and company names: letters (accented ones too), digits, blank,
    // . , - ' & / ( ) and Backspace.
    int FiltraApellido(int keyAscii, int a = 0) const;
    // Shows the text in a message box under the title, with the critical icon and an OK
    // button.
    void MostrarMensaje(const std::string &text, const std::string &title, int a = 1, int b = 1,
                        int c = 1) const;
};
