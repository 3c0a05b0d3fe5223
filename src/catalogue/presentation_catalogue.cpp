#include "catalogue/presentation_catalogue.h"

#include "catalogue/catalogue_statements.h"
#include "catalogue/odbc_handle.h"

namespace {

// Auto-commit off for the lifetime of the object. What is not committed by
// then is rolled back, and auto-commit is switched on again, so every other
// statement of the run keeps the driver's default. A driver that cannot
// switch auto-commit off leaves every call here without effect.
class ManualCommit {
  public:
    explicit ManualCommit(SQLHDBC connection) : connection_(connection) {
        active_ = SQL_SUCCEEDED(SQLSetConnectAttr(connection_, SQL_ATTR_AUTOCOMMIT,
                                                  reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                                                  SQL_IS_UINTEGER));
    }
    ~ManualCommit() {
        if (!active_) return;
        if (!committed_) Rollback();
        SQLSetConnectAttr(connection_, SQL_ATTR_AUTOCOMMIT,
                          reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
    }
    ManualCommit(const ManualCommit&) = delete;
    ManualCommit& operator=(const ManualCommit&) = delete;

    void Rollback() {
        if (active_) SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_ROLLBACK);
    }
    SQLRETURN Commit() {
        if (!active_) return SQL_SUCCESS;
        SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_COMMIT);
        committed_ = rc != SQL_ERROR;
        return rc;
    }

  private:
    SQLHDBC connection_;
    bool active_ = false;
    bool committed_ = false;
};

}  // namespace

std::int32_t PresentationExists(CatalogueConnection& catalogue, std::string_view name,
                                std::string_view lizenz, std::string_view mandant) {
    OdbcHandle statement;
    if (!SQL_SUCCEEDED(statement.Allocate(SQL_HANDLE_STMT, catalogue.Handle())))
        return kCatalogueCallFailed;
    if (ExecuteWithValues(statement, kExistenceQuery, {name, lizenz, mandant}) == SQL_ERROR) {
        // Any result but 0 lets the run go on; what the query said is kept
        // for whoever looks.
        catalogue.NoteRefusal(SQL_HANDLE_STMT, statement.Get());
        return kCatalogueCallFailed;
    }

    // Bound only so the row is fetched the way the product always did; the
    // value itself is not looked at.
    SQLSMALLINT type = 0;
    SQLLEN indicator = 0;
    SQLBindCol(statement.Get(), 1, SQL_C_SHORT, &type, sizeof type, &indicator);
    SQLRETURN rc = SQLFetch(statement.Get());
    statement.Release();
    return rc == SQL_SUCCESS_WITH_INFO ? 0 : rc;
}

std::int32_t RegisterPresentation(CatalogueConnection& catalogue, std::string_view name,
                                  std::string_view fingerprint, std::string_view lizenz,
                                  std::string_view mandant) {
    SQLHDBC connection = catalogue.Handle();
    ManualCommit transaction(connection);

    {
        OdbcHandle statement;
        if (!SQL_SUCCEEDED(statement.Allocate(SQL_HANDLE_STMT, connection)))
            return kCatalogueCallFailed;
        // Whether the delete removed an entry, none (SQL_NO_DATA with some
        // drivers) or failed does not matter. A failed one may have aborted
        // the transaction, though, and the insert needs a clean one.
        if (ExecuteWithValues(statement, kDeleteStatement, {name, lizenz, mandant}) == SQL_ERROR)
            transaction.Rollback();
    }

    std::int32_t result = 0;
    {
        OdbcHandle statement;
        if (!SQL_SUCCEEDED(statement.Allocate(SQL_HANDLE_STMT, connection)))
            return kCatalogueCallFailed;
        SQLRETURN rc = ExecuteWithValues(statement, kInsertStatement,
                                         {name, name, fingerprint, lizenz, mandant});
        if (rc == SQL_ERROR)
            result = catalogue.NoteRefusal(SQL_HANDLE_STMT, statement.Get());
        else if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
            result = rc;
    }

    if (result == 0 && transaction.Commit() == SQL_ERROR)
        result = catalogue.NoteRefusal(SQL_HANDLE_DBC, connection);
    return result;
}
