#include "catalogue/presentation_catalogue.h"

#include <optional>
#include <utility>

#include "catalogue/catalogue_statements.h"
#include "catalogue/odbc_handle.h"

namespace {

// Fetched piecewise, so that a value of any length arrives whole.
constexpr std::size_t kTextPieceLength = 64;

// The SQL state of a deadlock or serialization failure, and how often the
// registration's transaction is tried when it meets one.
constexpr char kSerializationFailure[] = "40001";
constexpr int kRegistrationAttempts = 3;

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
        return !active_ || SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_ROLLBACK));
    }
    // False when the commit was refused.
    bool Commit() {
        if (!active_) return true;
        committed_ = SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_COMMIT));
        return committed_;
    }

  private:
    SQLHDBC connection_;
    bool active_ = false;
    bool committed_ = false;
};

// A statement that may find no row to act on ran when it succeeded or found
// none (SQL_NO_DATA).
bool Ran(SQLRETURN rc) {
    return SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
}

// The refusal of a call on the handle, as the driver described it.
CatalogueOutcome Refused(SQLSMALLINT handleType, SQLHANDLE handle) {
    return {CatalogueCall::Refused, FetchDiagnostics(handleType, handle)};
}

// A statement handle on the connection; the refusal (with whatever reason the
// driver manager left) when none could be had.
std::optional<DiagRecord> AllocateStatement(CatalogueConnection& catalogue, OdbcHandle& statement) {
    if (SQL_SUCCEEDED(statement.Allocate(SQL_HANDLE_STMT, catalogue.Handle()))) return std::nullopt;
    return FetchDiagnostics(SQL_HANDLE_DBC, catalogue.Handle());
}

// Runs one statement of the catalogue with its values on a handle of its own:
// nothing when it ran (SQL_NO_DATA included), otherwise the refusal.
std::optional<DiagRecord> RunCatalogueStatement(CatalogueConnection& catalogue, const char* text,
                                                std::initializer_list<std::string_view> values) {
    OdbcHandle statement;
    if (std::optional<DiagRecord> refusal = AllocateStatement(catalogue, statement)) return refusal;
    if (Ran(ExecuteWithValues(statement, text, values))) return std::nullopt;
    return FetchDiagnostics(SQL_HANDLE_STMT, statement.Get());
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

PresenceAnswer PresentationExists(CatalogueConnection& catalogue, std::string_view name,
                                  std::string_view lizenz, std::string_view mandant) {
    OdbcHandle statement;
    if (std::optional<DiagRecord> refusal = AllocateStatement(catalogue, statement))
        return {Presence::Failed, std::move(*refusal)};
    if (!Ran(ExecuteWithValues(statement, kExistenceQuery, {name, lizenz, mandant})))
        return {Presence::Failed, FetchDiagnostics(SQL_HANDLE_STMT, statement.Get())};

    // Bound only so the row is fetched the way the product always did; the
    // value itself is not looked at.
    SQLSMALLINT type = 0;
    SQLLEN indicator = 0;
    SQLBindCol(statement.Get(), 1, SQL_C_SHORT, &type, sizeof type, &indicator);
    const SQLRETURN rc = SQLFetch(statement.Get());
    if (SQL_SUCCEEDED(rc)) return {Presence::Found, {}};
    if (rc == SQL_NO_DATA) return {Presence::Absent, {}};
    return {Presence::Failed, FetchDiagnostics(SQL_HANDLE_STMT, statement.Get())};
}

namespace {

// One attempt of the registration's transaction.
CatalogueOutcome RegisterOnce(CatalogueConnection& catalogue, std::string_view name,
                              std::string_view fingerprint, std::string_view lizenz,
                              std::string_view mandant) {
    SQLHDBC connection = catalogue.Handle();
    ManualCommit transaction(connection);

    {
        OdbcHandle statement;
        if (AllocateStatement(catalogue, statement)) return {CatalogueCall::NotMade, {}};
        // Whether the delete removed an entry, none (SQL_NO_DATA with some
        // drivers) or failed does not matter. A failed one may have aborted
        // the transaction, though, and the insert needs a clean one.
        if (!Ran(ExecuteWithValues(statement, kDeleteStatement, {name, lizenz, mandant})))
            transaction.Rollback();
    }

    {
        OdbcHandle statement;
        if (AllocateStatement(catalogue, statement)) return {CatalogueCall::NotMade, {}};
        // An insert adds its row: SQL_NO_DATA is no success for it.
        if (!SQL_SUCCEEDED(ExecuteWithValues(statement, kInsertStatement,
                                             {name, name, fingerprint, lizenz, mandant})))
            return Refused(SQL_HANDLE_STMT, statement.Get());
    }

    if (!transaction.Commit()) return Refused(SQL_HANDLE_DBC, connection);
    return {CatalogueCall::Succeeded, {}};
}

}  // namespace

CatalogueOutcome RegisterPresentation(CatalogueConnection& catalogue, std::string_view name,
                                      std::string_view fingerprint, std::string_view lizenz,
                                      std::string_view mandant) {
    // Two sites that register at the same moment on an engine that locks the
    // gaps of the key (InnoDB) can deadlock, and one of them is refused with
    // "40001", which a serialization failure gives too. The server has
    // rolled that transaction back whole and the refusal says nothing about
    // the registration itself: it is run again, rather than leave an archive
    // without its row.
    CatalogueOutcome outcome;
    for (int attempt = 0; attempt < kRegistrationAttempts; ++attempt) {
        outcome = RegisterOnce(catalogue, name, fingerprint, lizenz, mandant);
        if (outcome.Call != CatalogueCall::Refused ||
            outcome.Refusal.SqlState != kSerializationFailure)
            break;
    }
    return outcome;
}

ProbeOutcome ProbeRegistration(CatalogueConnection& catalogue, std::string_view name,
                               std::string_view fingerprint, std::string_view lizenz,
                               std::string_view mandant) {
    ManualCommit transaction(catalogue.Handle());
    // Without a transaction the probe would stay in the catalogue.
    if (!transaction.Active()) return {RegistrationProbe::NoTransaction, {}};

    // As RegisterPresentation goes on: a refused delete is rolled back and
    // the insert runs all the same. Its record stays unless the insert is
    // refused too, which is then the refusal that matters.
    ProbeOutcome outcome;
    if (std::optional<DiagRecord> refusal =
            RunCatalogueStatement(catalogue, kDeleteStatement, {name, lizenz, mandant})) {
        outcome = {RegistrationProbe::DeleteRefused, std::move(*refusal)};
        transaction.Rollback();
    }
    if (std::optional<DiagRecord> refusal = RunCatalogueStatement(
            catalogue, kInsertStatement, {name, name, fingerprint, lizenz, mandant}))
        outcome = {RegistrationProbe::InsertRefused, std::move(*refusal)};

    if (!transaction.Rollback() && outcome.Probe != RegistrationProbe::InsertRefused)
        outcome = {RegistrationProbe::RollbackRefused,
                   FetchDiagnostics(SQL_HANDLE_DBC, catalogue.Handle())};
    return outcome;
}

CatalogueListing ListPresentations(CatalogueConnection& catalogue) {
    OdbcHandle statement;
    if (std::optional<DiagRecord> refusal = AllocateStatement(catalogue, statement))
        return {std::nullopt, std::move(*refusal)};
    if (!Ran(ExecuteWithValues(statement, kListQuery, {})))
        return {std::nullopt, FetchDiagnostics(SQL_HANDLE_STMT, statement.Get())};
    std::vector<CatalogueEntry> entries;
    for (;;) {
        const SQLRETURN rc = SQLFetch(statement.Get());
        if (rc == SQL_NO_DATA) return {std::move(entries), {}};
        if (!SQL_SUCCEEDED(rc)) break;
        CatalogueEntry entry;
        if (!ReadText(statement, 1, entry.Name) || !ReadText(statement, 2, entry.Lizenz) ||
            !ReadText(statement, 3, entry.Mandant) || !ReadText(statement, 4, entry.Fingerprint))
            break;
        entries.push_back(std::move(entry));
    }
    return {std::nullopt, FetchDiagnostics(SQL_HANDLE_STMT, statement.Get())};
}
