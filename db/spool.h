#pragma once
// Registration of a report file in the shared register SPOOL, which numbers the report files
// of every program of the family.

#include "platform/dao/dao.h"
#include "platform/files/files.h"

#include <string>
#include <string_view>

namespace db {

// Adds the report's SPOOL row and returns its file name ("00000042.PRN", no folder).
// Secuencia counts per report code, the file number across all codes. Reading the highest
// numbers and adding the row happen in one transaction that holds the write lock from its
// start, so two programs registering at once never get the same file name. Raises
// dao::DaoError on failure (a stored highest file number that is not a number among them);
// nothing is written then; a write lock that another program holds past the engine's wait
// among them, as dao::errLockedForUpdate. `tip_doc_d` is the document type, a number or its text
// ("06").
std::string fRegistraSpool(dao::Database &database, std::string_view CodRep,
                           const dao::Value &tip_doc_d, std::string_view doc_id_d,
                           std::string_view usuario);

// Registers the report and writes its file into `carpeta` in one transaction that holds the
// write lock from its start: the row is committed only once the file stands whole, and the file
// counts as the report's only once its row is. The file never goes in place of anything: where
// the name is taken (a file, a folder, a pipe, a link to anything) the report takes the next
// number that neither the folder nor another SPOOL row holds, nor a pending mark: another
// database's report folder may be this one. A write that fails leaves neither row nor file; a
// run ended between the file and the commit (a crash, a kill) leaves a file that the next
// registration of the same database removes, and none of another database's or of a running
// program is ever removed. `archivo` ends as the name tried last, the one written when the
// write is. Raises dao::DaoError when the row cannot be kept; the file is not left then, but
// for dao::CommitUncertain: the row may stand, so the file stays, and the next registration
// decides by the row. Never inside a transaction of the caller's: the file is settled as the
// commit is, and the write lock is the only lock waited for.
files::WriteResult fGrabaArchivoSpool(dao::Database &database, const std::string &carpeta,
                                      std::string_view CodRep, const dao::Value &tip_doc_d,
                                      std::string_view doc_id_d, std::string_view usuario,
                                      std::string_view bytes, std::string &archivo);

} // namespace db
