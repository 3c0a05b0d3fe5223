// The page's clock for a test: setTimeout, clearTimeout and
// performance.now run on a time the test moves, so a show of minutes plays
// in moments and every change lands on a known millisecond. Its timers
// take delays as browsers do: a delay is a 32-bit integer, so one beyond
// 2^31 - 1 ms wraps round and fires at once. A test may make the page's
// timers late, as a busy or sleeping machine does, and schedule its own
// events (a picture that arrives), which are never late.
/* exported TestClock */
var TestClock = (function () {
  "use strict";
  var now = 0;
  var timers = [];
  var made = 0;
  var late = null;
  var kept = null;

  function Add(at, callback, args, page) {
    made += 1;
    var fires = page && late ? at + late(at) : at;
    timers.push({id: made, at: at, fires: fires, callback: callback, args: args});
    return made;
  }

  // lateness(dueMs) gives how much later than due a page's timer fires.
  function Install(lateness) {
    now = 0;
    timers = [];
    late = lateness || null;
    kept = {setTimeout: window.setTimeout, clearTimeout: window.clearTimeout};
    window.setTimeout = function (callback, ms) {
      var delay = Math.max(Number(ms) | 0, 0);
      return Add(now + delay, callback, Array.prototype.slice.call(arguments, 2), true);
    };
    window.clearTimeout = function (id) {
      timers = timers.filter(function (timer) {
        return timer.id !== id;
      });
    };
    performance.now = function () {
      return now;
    };
  }

  function Uninstall() {
    window.setTimeout = kept.setTimeout;
    window.clearTimeout = kept.clearTimeout;
    delete performance.now;
    timers = [];
  }

  // Runs the next timer that fires by ms, the clock set to its time;
  // false when none is left before ms, and the clock is then at ms.
  function RunNext(ms) {
    timers.sort(function (a, b) {
      return a.fires - b.fires || a.id - b.id;
    });
    if (!timers.length || timers[0].fires > ms) {
      now = Math.max(now, ms);
      return false;
    }
    var timer = timers.shift();
    now = Math.max(now, timer.fires);
    timer.callback.apply(window, timer.args);
    return true;
  }

  return {
    Install: Install,
    Uninstall: Uninstall,
    RunNext: RunNext,
    // The test's own event at ms on the clock.
    At: function (ms, callback) {
      Add(ms, callback, [], false);
    },
    Now: function () {
      return now;
    }
  };
})();
