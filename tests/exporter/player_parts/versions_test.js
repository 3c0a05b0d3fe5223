// Which page an entry page of slidepub-publish sends the show on to: only
// another version of this very page, the same file in a folder beside this
// one. Anything else leaves the show where it is.
/* global OtherVersion, PlayerTest */

PlayerTest.Case("an entry names another version of this page, or nothing", function (expect) {
  var entry = new URL("../index.html", location.href).href;
  var beside = new URL("../v2/versions.html", location.href).href;
  function Entry(content) {
    return "<!DOCTYPE html><html><head><meta http-equiv=\"Refresh\" content=\"" + content +
        "\"></head></html>";
  }
  [["a version beside this one", Entry("0; url=v2/versions.html"), beside],
    ["the url quoted", Entry("0;URL='v2/versions.html'"), beside],
    ["this very page", Entry("0; url=player_parts/versions.html"), null],
    ["another file", Entry("0; url=v2/other.html"), null],
    ["a folder deeper", Entry("0; url=v2/x/versions.html"), null],
    ["another server", Entry("0; url=http://example.org/v2/versions.html"), null],
    ["a refresh without a url", Entry("30"), null],
    ["no refresh at all", "<!DOCTYPE html><title>x</title>", null],
    ["not even a page", "", null]].forEach(function (row) {
    expect.Equal(OtherVersion(row[1], entry), row[2], row[0]);
  });
});
