#include "catalogue/catalogue_statements.h"

#include <gtest/gtest.h>

#include <string>

#include "catalogue/odbc_handle.h"

namespace {

// The texts are written out here on their own, blank for blank, so that a
// change to the statements shows. A "?" stands where a value stood between
// single quotes; the constants stay in the text. How values with quotes,
// backslashes, wildcards, umlauts or no characters at all reach the
// catalogue is tested on the engines (hostile_values_test.cpp).
TEST(CatalogueStatements, TextsKeepTheirShapeWithAMarkerForEachValue) {
    EXPECT_EQ(std::string(kExistenceQuery),
              "SELECT  TrdTyp   FROM  Ovsystem.O2006TrmDatei  WHERE  TrdNam = ?    AND  "
              "TrdTyp = 4    AND  TrdLiz = ?    AND  TrdMnd = ?");
    EXPECT_EQ(std::string(kDeleteStatement),
              "DELETE  FROM Ovsystem.O2006TrmDatei  WHERE  TrdNam = ?    AND  TrdTyp = 4 "
              "   AND  TrdLiz = ?    AND  TrdMnd = ?");
    EXPECT_EQ(std::string(kInsertStatement),
              "INSERT INTO Ovsystem.O2006TrmDatei   (TrdNam, TrdTxt, TrdArt, TrdTyp,    TrdVer, "
              "TrdTcn, TrdLiz, TrdMnd)  VALUES   (?, ?, 1, 4,     ' ', ?, ?, ?)");
}

// SQL_INVALID_HANDLE is no success: a statement without a handle behind it
// is refused at once rather than going on to the next call.
TEST(CatalogueStatements, AStatementWithoutAHandleIsRefused) {
    const OdbcHandle none;
    EXPECT_EQ(ExecuteWithValues(none, kExistenceQuery, {"Rundgang", "12345", "1"}), SQL_ERROR);
}

}  // namespace
