#include "import_fixture.h"

#include "imports/texto_importacion.h"
#include "imports/validaciones.h"
#include "platform/files/files.h"
#include "shell/shared_helpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

TEST(TextoImportacion, CharacterSlicesAndUpperCase)
{
    const struct {
        const char *text;
        int start;
        int n;
        const char *mid;
    } slices[] = {
        {"Pérez Díaz", 1, 5, "Pérez"},
        {"Pérez Díaz", 7, 20, "Díaz"},
        {"Pérez", 2, 1, "é"},
        {"Pérez", 6, 1, ""},
        {"abc", 0, 2, ""},
        {"abc", 2, 0, ""},
        {"ñandú€", 5, 2, "ú€"},
    };
    for (const auto &c : slices)
        EXPECT_EQ(imports::Mid(c.text, c.start, c.n), c.mid) << c.text << " " << c.start;
    EXPECT_EQ(imports::Left("Ana María", 6), "Ana Ma");
    EXPECT_EQ(imports::Left("Ana María", 9), "Ana María"); // ten bytes, nine characters
    EXPECT_EQ(imports::Left("Ana María", 8), "Ana Marí");
    EXPECT_EQ(imports::Left("Ana", 3), "Ana");
    EXPECT_EQ(imports::Left("Ana", 0), "");

    const struct {
        const char *text;
        const char *upper;
    } cases[] = {{"perez diaz, ana", "PEREZ DIAZ, ANA"},
                 {"Pérez ñandú", "PÉREZ ÑANDÚ"},
                 // ÿ's capital is in the code page; a letter whose capital is not stays.
                 {"ÿ ā", "Ÿ ā"},
                 {"", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(imports::UCase(c.text), c.upper) << c.text;
}

class TiposDocumentoTest : public ImportTest {};

using CaseRuleTest = ImportTest;

// A name upper-cased by an import is the name the database upper-cases and finds whatever
// its case, and the file helper matches names by the same letters.
TEST_F(CaseRuleTest, ImportsDatabaseAndFileNamesShareOneCaseRule)
{
    db().Execute("CREATE TABLE nombres (nombre TEXT COLLATE NOCASE)");
    for (const char *nombre : {"šárka œuvre", "žoe ÿves", "peña", "ß µ"}) {
        const std::string importado = imports::UCase(nombre);
        EXPECT_EQ(db().OpenRecordset("SELECT ucase(?)", {dao::Value(nombre)})->field(0),
                  dao::Value(importado))
            << nombre;
        db().Execute("DELETE FROM nombres");
        db().Execute("INSERT INTO nombres VALUES (?)", {dao::Value(importado)});
        EXPECT_EQ(db().OpenRecordset("SELECT count(*) FROM nombres WHERE "
                                         + dao::sameTextSql("nombre"),
                                     {dao::Value(nombre)})
                      ->field(0),
                  dao::Value(1))
            << nombre;
        ASSERT_TRUE(files::writeTextAtomic(m_dir + importado + ".txt", "x"));
        EXPECT_TRUE(files::fileExists(m_dir + nombre + ".TXT")) << nombre;
        std::remove((m_dir + importado + ".txt").c_str());
    }
}

// Read once, the table answers as the look-up of each call does.
TEST_F(TiposDocumentoTest, AnswersAsTheLookUpOfEachCall)
{
    const TiposDocumento tipos = TiposDocumento::leer();
    const struct {
        const char *tipo;
        const char *numero;
    } cases[] = {{"1", "41234567"},
                 {"01", "4123456"},
                 {"6", "20100123453"},
                 {"06", "2010012345"},
                 {" 6 ", "20100123453"},
                 {"4", "AB12345"},
                 {"7", "X-1"},
                 {"99", "1"},
                 {"", "1"},
                 {"55", "1"},
                 {"a", "1"},
                 {"1", ""}};
    for (const auto &c : cases) {
        for (int columna : {0, 88, 1}) {
            EXPECT_EQ(tipos.fExisteTipoDoc(c.tipo, columna), fExisteTipoDoc(c.tipo, columna))
                << c.tipo << " " << columna;
        }
        EXPECT_EQ(tipos.fValidaDocumento(c.tipo, c.numero), fValidaDocumento(c.tipo, c.numero))
            << c.tipo << " " << c.numero;
    }
    EXPECT_TRUE(tipos.fValidaDocumento("6", "20100123453"));
    EXPECT_FALSE(tipos.fValidaDocumento("1", "4123456789"));
}

// A written row's columns are those named, matched by their text: a name held in a buffer the
// caller rewrites between rows never brings back the statement made for the buffer's former
// name, and one text given from another place finds the statement made before.
TEST_F(ImportTest, RowsAreWrittenToTheColumnsTheirNamesSay)
{
    db().CreateTable(
        {"TCOLUMNAS", {{"a", dao::FieldType::Text, 10}, {"b", dao::FieldType::Text, 10}}, "", {}});
    char nombre[4] = "a";
    imports::pGrabaFila(db(), "TCOLUMNAS", std::nullopt, {{nombre, dao::Value("uno")}}, {});
    std::strcpy(nombre, "b");
    imports::pGrabaFila(db(), "TCOLUMNAS", std::nullopt, {{nombre, dao::Value("dos")}}, {});
    const std::string otro = "a";
    imports::pGrabaFila(db(), "TCOLUMNAS", std::nullopt, {{otro.c_str(), dao::Value("tres")}}, {});
    EXPECT_EQ(count("SELECT count(*) FROM TCOLUMNAS WHERE a='uno' AND b IS NULL"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM TCOLUMNAS WHERE a IS NULL AND b='dos'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM TCOLUMNAS WHERE a='tres' AND b IS NULL"), 1);
}

} // namespace
