// Another program's save into ledger books, for the benchmarks: the second
// line of a party's purchases renamed in one transaction through SQLite
// alone. Arguments: the books' file and the party's number. Exits 0 when
// one line changed.
#include <sqlite3.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) return 2;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 1;
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* st = nullptr;
    int changed = 0;
    if (sqlite3_prepare_v2(db,
                           "UPDATE \"仕入れデータ\" SET \"品名\" = CASE \"品名\" WHEN '品目' THEN '品物' ELSE '品目' END"
                           " WHERE \"仕入先No\" = ? AND \"データ数\" = 1",
                           -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(st, 1, std::atoll(argv[2]));
        if (sqlite3_step(st) == SQLITE_DONE) changed = sqlite3_changes(db);
    }
    sqlite3_finalize(st);
    return sqlite3_close(db) == SQLITE_OK && changed == 1 ? 0 : 1;
}
