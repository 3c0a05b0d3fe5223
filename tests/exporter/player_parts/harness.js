// The test harness of the player's parts, loaded first by each test page;
// the parts under test and the page's test file follow it. A test file
// declares its cases with PlayerTest.Case; once the page has loaded they
// run one after the other, each may return a promise, and the page lists
// each case as passed or failed. PlayerTest.Finished() is what
// player_parts_browser_test.cpp waits for: [{name, failures: [text, ...]}],
// a case per entry, with "loading the page" first when a script could not
// be loaded or threw while it ran.
//
// A case's expectations all run, so that one failing case says everything
// that differed; a case that throws fails with what it threw, and one that
// never ends fails after a while instead of holding the others back.
/* exported PlayerTest */
var PlayerTest = (function () {
  "use strict";
  var cases = [];
  var pageFailures = [];
  var running = null;
  // The page's own timers, kept before any case replaces them with a clock
  // of its own.
  var realSetTimeout = window.setTimeout.bind(window);

  function Failures() {
    return running ? running.failures : pageFailures;
  }

  // A script the page names that cannot be fetched, and an error that no
  // one catches, whether while the page loads or in a case's callbacks.
  window.addEventListener("error", function (event) {
    if (event.target instanceof HTMLScriptElement) {
      Failures().push("cannot load " + event.target.src);
    } else if (event.error || event.message) {
      Failures().push("uncaught: " + Describe(event.error || event.message));
    }
  }, true);
  window.addEventListener("unhandledrejection", function (event) {
    Failures().push("unhandled rejection: " + Describe(event.reason));
  });

  function Describe(value) {
    if (value instanceof Error) {
      var at = (value.stack || "").split("\n").filter(function (line) {
        return /^\s+at /.test(line);
      })[0];
      return value.name + ": " + value.message + (at ? " (" + at.trim() + ")" : "");
    }
    if (value instanceof Element) return "<" + value.tagName.toLowerCase() + ">";
    if (value === undefined) return "undefined";
    return JSON.stringify(value);
  }

  function Same(a, b) {
    if (a === b) return true;
    if (typeof a === "number" && typeof b === "number") return isNaN(a) && isNaN(b);
    if (a === null || b === null || typeof a !== "object" || typeof b !== "object") return false;
    if (Array.isArray(a) !== Array.isArray(b)) return false;
    var keys = Object.keys(a);
    if (keys.length !== Object.keys(b).length) return false;
    return keys.every(function (key) {
      return Object.prototype.hasOwnProperty.call(b, key) && Same(a[key], b[key]);
    });
  }

  // What a case's body gets: its expectations.
  function Expect(failures) {
    return {
      Equal: function (actual, expected, what) {
        if (!Same(actual, expected)) {
          failures.push(what + ": expected " + Describe(expected) + ", got " + Describe(actual));
        }
      },
      True: function (value, what) {
        if (!value) failures.push(what);
      }
    };
  }

  var kCaseLimitMs = 10000;

  function Case(name, body) {
    cases.push({name: name, body: body});
  }

  // A macrotask later: every promise callback that was due has run.
  function Settle() {
    return new Promise(function (resolve) {
      realSetTimeout(resolve, 0);
    });
  }

  function Show(results) {
    var list = document.createElement("pre");
    list.id = "test-results";
    list.textContent = results.map(function (result) {
      return (result.failures.length ? "FAILED " : "ok     ") + result.name +
          result.failures.map(function (failure) {
            return "\n         " + failure;
          }).join("");
    }).join("\n");
    document.body.appendChild(list);
  }

  async function RunAll() {
    var results = [];
    if (pageFailures.length) results.push({name: "loading the page", failures: pageFailures});
    for (var i = 0; i < cases.length; ++i) {
      var result = {name: cases[i].name, failures: []};
      running = result;
      try {
        var body = Promise.resolve(cases[i].body(Expect(result.failures)));
        var late = new Promise(function (resolve) {
          realSetTimeout(resolve, kCaseLimitMs, "late");
        });
        if (await Promise.race([body, late]) === "late") {
          result.failures.push("did not end within " + kCaseLimitMs / 1000 + " s");
        }
      } catch (error) {
        result.failures.push("threw " + Describe(error));
      }
      // Errors of callbacks the case left behind count against it.
      await Settle();
      results.push(result);
    }
    running = null;
    Show(results);
    return results;
  }

  var finished = null;
  window.addEventListener("load", function () {
    RunAll().then(function (results) {
      finished = results;
    });
  });

  return {
    Case: Case,
    Settle: Settle,
    Describe: Describe,
    // The results once every case has run, null until then.
    Finished: function () {
      return finished;
    }
  };
})();
