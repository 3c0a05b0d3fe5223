#include "catalogue/presentation_catalogue.h"

#include <utility>

#include "catalogue/catalogue_statements.h"
#include "catalogue/odbc_handle.h"

namespace {

// Fetched piecewise, so that a value of any length arrives whole.
constexpr std::size_t kTextPieceLength = 64;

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
        // Switching auto-commit on commits whatever is open. After a rollback
        // that was refused the connection stays as it is, and its end rolls
        // the transaction back.
        if (!committed_ && !Rollback()) return;
        SQLSetConnectAttr(connection_, SQL_ATTR_AUTOCOMMIT,
                          reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
    }
    ManualCommit(const ManualCommit&) = delete;
    ManualCommit& operator=(const ManualCommit&) = delete;

    // False when auto-commit stays on: every statement then stands at once.
    bool Active() const { return active_; }

    // False when the rollback was refused.
    bool Rollback() {
        return !active_ || SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_ROLLBACK) != SQL_ERROR;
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

// A statement handle on the connection; false when none could be allocated,
// the reason (if the driver manager left one) noted.
bool AllocateStatement(CatalogueConnection& catalogue, OdbcHandle& statement) {
    if (SQL_SUCCEEDED(statement.Allocate(SQL_HANDLE_STMT, catalogue.Handle()))) return true;
    catalogue.NoteRefusal(SQL_HANDLE_DBC, catalogue.Handle());
    return false;
}

// Runs one statement of the catalogue with its values on a handle of its own.
// SQL_ERROR when it could not be made, its diagnostics then noted.
SQLRETURN RunCatalogueStatement(CatalogueConnection& catalogue, const char* text,
                                std::initializer_list<std::string_view> values) {
    OdbcHandle statement;
    if (!AllocateStatement(catalogue, statement)) return SQL_ERROR;
    SQLRETURN rc = ExecuteWithValues(statement, text, values);
    if (rc == SQL_ERROR) catalogue.NoteRefusal(SQL_HANDLE_STMT, statement.Get());
    return rc;
}

// The text of a column of the fetched row, whatever its length, in pieces as
// the driver hands them; NULL reads as the empty text. False when the driver
// refused it.
bool ReadText(const OdbcHandle& statement, SQLUSMALLINT column, std::string& text) {
    text.clear();
    char piece[kTextPieceLength];
    for (;;) {
        SQLLEN length = 0;
        const SQLRETURN rc = SQLGetData(statement.Get(), column, SQL_C_CHAR, piece,
                                        static_cast<SQLLEN>(sizeof piece), &length);
        if (rc == SQL_NO_DATA) return true;
        if (!SQL_SUCCEEDED(rc)) return false;
        if (length == SQL_NULL_DATA) return true;
        // A piece that did not hold the rest fills the buffer but for its
        // terminating zero; the driver may not know how much is left.
        const bool cut = rc == SQL_SUCCESS_WITH_INFO &&
                         (length == SQL_NO_TOTAL || length >= static_cast<SQLLEN>(sizeof piece));
        text.append(piece, cut ? sizeof piece - 1 : static_cast<std::size_t>(length));
        if (!cut) return true;
    }
}

}  // namespace

std::int32_t PresentationExists(CatalogueConnection& catalogue, std::string_view name,
                                std::string_view lizenz, std::string_view mandant) {
    catalogue.ForgetFailure();
    OdbcHandle statement;
    if (!AllocateStatement(catalogue, statement)) return kCatalogueCallFailed;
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
    if (rc == SQL_ERROR) catalogue.NoteRefusal(SQL_HANDLE_STMT, statement.Get());
    statement.Release();
    return rc == SQL_SUCCESS_WITH_INFO ? 0 : rc;
}

std::int32_t RegisterPresentation(CatalogueConnection& catalogue, std::string_view name,
                                  std::string_view fingerprint, std::string_view lizenz,
                                  std::string_view mandant) {
    catalogue.ForgetFailure();
    SQLHDBC connection = catalogue.Handle();
    ManualCommit transaction(connection);

    {
        OdbcHandle statement;
        if (!AllocateStatement(catalogue, statement)) return kCatalogueCallFailed;
        // Whether the delete removed an entry, none (SQL_NO_DATA with some
        // drivers) or failed does not matter. A failed one may have aborted
        // the transaction, though, and the insert needs a clean one.
        if (ExecuteWithValues(statement, kDeleteStatement, {name, lizenz, mandant}) == SQL_ERROR)
            transaction.Rollback();
    }

    std::int32_t result = 0;
    {
        OdbcHandle statement;
        if (!AllocateStatement(catalogue, statement)) return kCatalogueCallFailed;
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

RegistrationProbe ProbeRegistration(CatalogueConnection& catalogue, std::string_view name,
                                    std::string_view fingerprint, std::string_view lizenz,
                                    std::string_view mandant) {
    catalogue.ForgetFailure();
    ManualCommit transaction(catalogue.Handle());
    // Without a transaction the probe would stay in the catalogue.
    if (!transaction.Active()) return RegistrationProbe::NoTransaction;

    // As RegisterPresentation goes on: a refused delete is rolled back and
    // the insert runs all the same. Its record stays unless the insert is
    // refused too, which is then the refusal that matters.
    RegistrationProbe outcome = RegistrationProbe::Allowed;
    if (RunCatalogueStatement(catalogue, kDeleteStatement, {name, lizenz, mandant}) == SQL_ERROR) {
        outcome = RegistrationProbe::DeleteRefused;
        transaction.Rollback();
    }
    if (RunCatalogueStatement(catalogue, kInsertStatement,
                              {name, name, fingerprint, lizenz, mandant}) == SQL_ERROR)
        outcome = RegistrationProbe::InsertRefused;

    if (!transaction.Rollback() && outcome != RegistrationProbe::InsertRefused) {
        catalogue.NoteRefusal(SQL_HANDLE_DBC, catalogue.Handle());
        outcome = RegistrationProbe::RollbackRefused;
    }
    return outcome;
}

std::optional<std::vector<CatalogueEntry>> ListPresentations(CatalogueConnection& catalogue) {
    catalogue.ForgetFailure();
    OdbcHandle statement;
    if (!AllocateStatement(catalogue, statement)) return std::nullopt;
    if (ExecuteWithValues(statement, kListQuery, {}) == SQL_ERROR) {
        catalogue.NoteRefusal(SQL_HANDLE_STMT, statement.Get());
        return std::nullopt;
    }
    std::vector<CatalogueEntry> entries;
    for (;;) {
        const SQLRETURN rc = SQLFetch(statement.Get());
        if (rc == SQL_NO_DATA) return entries;
        if (!SQL_SUCCEEDED(rc)) break;
        CatalogueEntry entry;
        if (!ReadText(statement, 1, entry.Name) || !ReadText(statement, 2, entry.Lizenz) ||
            !ReadText(statement, 3, entry.Mandant) || !ReadText(statement, 4, entry.Fingerprint))
            break;
        entries.push_back(std::move(entry));
    }
    catalogue.NoteRefusal(SQL_HANDLE_STMT, statement.Get());
    return std::nullopt;
}
