// The page around the game's canvas: the emscripten module's settings, the loading picture, the
// save handed to one tab at a time, keys from the start, audio after the first gesture (and
// quiet while the tab is hidden), and the service worker for offline play.
"use strict";

// The game shows Japanese when the browser's first language is Japanese (emscripten makes its
// LANG from the same value), else English; the page's own texts follow it.
var tessolinJapanese = /^ja\b/i.test((navigator.languages && navigator.languages[0]) || navigator.language || "");

var Module = {
  canvas: document.getElementById("canvas"),
  print: function (text) { console.log(text); },
  printErr: function (text) { console.log(text); },

  // Called after each drawn frame with the milliseconds its step took and the canvas pixels it
  // drew again; the first frame is marked for timing, and the last steps are kept for the
  // performance figures and the tests.
  tessolinFrames: 0,
  tessolinFrameMs: [],
  tessolinDrawnPixels: [],
  tessolinFrameDrawn: function (milliseconds, drawnPixels) {
    if (!Module.tessolinFrames) {
      performance.mark("tessolin-first-frame");
      document.getElementById("loading").hidden = true;
      // The worker's install fetches what the page has not yet: it waits for the later files.
      Promise.resolve(Module.tessolinAfterFirstFrame && Module.tessolinAfterFirstFrame()).finally(registerServiceWorker);
    }
    Module.tessolinFrames++;
    Module.tessolinFrameMs.push(milliseconds);
    Module.tessolinDrawnPixels.push(drawnPixels);
    if (Module.tessolinFrameMs.length > 600) Module.tessolinFrameMs.shift();
    if (Module.tessolinDrawnPixels.length > 600) Module.tessolinDrawnPixels.shift();
  },

  // Called by the game with the language it shows ("ja" or "en").
  tessolinShowLanguage: function (language) {
    document.documentElement.lang = language;
    Module.canvas.setAttribute("aria-label", language === "ja" ? "テソリン（パズルゲーム）" : "Tessolin, a puzzle game");
    showUprightWords(language);
  },
};

// The game draws again only what changed from one frame to the next, so the canvas's WebGL
// picture must stay after the browser shows it; SDL asks for the context without saying so.
function keepWebGLPicture(canvas) {
  var getContext = canvas.getContext;
  canvas.getContext = function (type, attributes) {
    if (/webgl/.test(type)) attributes = Object.assign({}, attributes, { preserveDrawingBuffer: true });
    return getContext.call(canvas, type, attributes);
  };
}
keepWebGLPicture(Module.canvas);

// One tab at a time owns the save: the tab opened (or shown) last takes it over from the
// others, which stop storing and say that the game is open elsewhere; shown again, such a tab
// reloads, reading the save as the other tab left it. Without Web Locks each tab keeps its own.
(function () {
  var waiting = [];
  Module.tessolinOwnsSave = !navigator.locks;
  Module.tessolinWhenSaveOwned = function (callback) {
    if (Module.tessolinOwnsSave) callback();
    else waiting.push(callback);
  };
  if (!navigator.locks) return;

  function takeOverAgain() {
    if (!Module.tessolinOwnsSave && document.visibilityState === "visible") location.reload();
  }
  navigator.locks.request("tessolin-save", { steal: true }, function () {
    Module.tessolinOwnsSave = true;
    waiting.splice(0).forEach(function (callback) { callback(); });
    return new Promise(function () {});  // held while the page is open
  }).catch(function (error) {
    Module.tessolinOwnsSave = false;
    console.log("storage: the game is open in another tab: " + error.name);
    var note = document.getElementById("elsewhere");
    note.textContent = tessolinJapanese
      ? "ゲームは別のタブで開いています。ここで続けるにはタップしてください。"
      : "The game is open in another tab. Tap here to play here.";
    note.hidden = false;
    note.addEventListener("click", function () { location.reload(); });
    document.addEventListener("visibilitychange", takeOverAgain);
    window.addEventListener("focus", takeOverAgain);
  });
})();

// Browsers start audio only after a gesture: each touch, click or key resumes it until it runs
// once (touchend, not touchstart, is the gesture a phone's browser accepts). Later it runs only
// while the tab shows and the game plays a sound (the game tells which), and rests otherwise.
(function () {
  var events = ["touchend", "pointerup", "mousedown", "keydown"];
  var audible = true;
  function context() {
    return Module.SDL2 && Module.SDL2.audioContext;
  }
  function settle() {
    var audio = context();
    if (!audio || events.length) return;
    if (document.hidden || !audible) {
      if (audio.state === "running") audio.suspend();
    } else if (audio.state === "suspended") {
      audio.resume();
    }
  }
  function resume() {
    var audio = context();
    if (!audio) return;
    if (audio.state === "running") {
      events.splice(0).forEach(function (name) { window.removeEventListener(name, resume, true); });
      settle();
      return;
    }
    audio.resume().then(function () { if (audio.state === "running") resume(); }, function () {});
  }
  events.forEach(function (name) { window.addEventListener(name, resume, true); });
  document.addEventListener("visibilitychange", settle);
  Module.tessolinSetAudible = function (playing) {
    if (playing === audible) return;
    audible = playing;
    settle();
  };
})();

// Keys reach the game from the start: the canvas takes the focus now and after each press.
function keepFocus(canvas) {
  canvas.focus({ preventScroll: true });
  canvas.addEventListener("pointerdown", function () { canvas.focus({ preventScroll: true }); });
  canvas.addEventListener("contextmenu", function (event) { event.preventDefault(); });
}
keepFocus(Module.canvas);

// Registered once the game's files have arrived (at its first frame), so that its install
// takes them from the browser's cache instead of downloading them beside the game. The sprite
// sheets were fetched before the worker was there: asked again through it once it controls the
// page (a 304 each), they are kept for offline play too.
function registerServiceWorker() {
  if (!("serviceWorker" in navigator)) return;
  function askSheetsAgain() {
    performance.getEntriesByType("resource").map(function (entry) { return entry.name; })
      .filter(function (url) { return /\/images(-\dx)?\//.test(new URL(url).pathname); })
      .forEach(function (url) { fetch(url, { cache: "no-cache" }).catch(function () {}); });
  }
  navigator.serviceWorker.addEventListener("controllerchange", askSheetsAgain, { once: true });
  navigator.serviceWorker.register("sw.js").catch(function (error) {
    console.log("service worker not registered: " + error);
  });
}

// The browser's back closes what Esc closes in the game (the open dialog, the best line) and
// leaves the page only from the bare map: while the game has something back closes, the page
// holds a history entry of its own on top, taken off again once that has closed by other means.
// An entry of this kind found when the page loads (a reload, or going forward again) is left at
// once, so back from there leaves the page instead of landing on it.
(function () {
  var ENTRY = "tessolin-closable";
  var wanted = false;   // the game has something back closes
  var onEntry = history.state === ENTRY;
  var leaving = false;  // the page's own history.back() is under way
  function settle() {
    if (leaving) return;
    if (wanted && !onEntry) {
      history.pushState(ENTRY, "");
      onEntry = true;
    } else if (!wanted && onEntry) {
      leaving = true;
      onEntry = false;
      history.back();
    }
  }
  window.addEventListener("popstate", function (event) {
    if (leaving) {
      leaving = false;
    } else if (event.state === ENTRY) {
      onEntry = true;
    } else if (onEntry) {
      onEntry = false;
      wanted = !!Module.ccall("tessolinBack", "number", [], []);
    }
    settle();
  });
  Module.tessolinBackCloses = function (closes) {
    wanted = closes;
    settle();
  };
  settle();
})();

// The words of the note that asks to turn a phone held sideways upright, in the game's language.
function showUprightWords(language) {
  document.getElementById("upright-words").textContent = language === "ja"
    ? "スマートフォンを縦向きにしてください" : "Turn your phone upright to play";
}
showUprightWords(tessolinJapanese ? "ja" : "en");

// A lost WebGL context (what a phone's browser may do to a page in the background) is asked
// back; the game opens the canvas again once it returns. When it has not returned after a few
// seconds in sight (a hidden page may get it back only when shown), a fresh canvas takes the old
// one's place (a canvas that had WebGL gives no 2D context) and the game draws on it with its
// software renderer.
var CONTEXT_WAIT_MS = 3000;
function watchContext(canvas) {
  var lost = false;
  var fallback = 0;
  function waitInSight() {
    clearTimeout(fallback);
    if (lost && !document.hidden) fallback = setTimeout(giveUp, CONTEXT_WAIT_MS);
  }
  function giveUp() {
    lost = false;
    document.removeEventListener("visibilitychange", waitInSight);
    replaceCanvas(canvas);
  }
  canvas.addEventListener("webglcontextlost", function (event) {
    event.preventDefault();
    lost = true;
    Module.ccall("tessolinCanvasLost", null, [], []);
    waitInSight();
  });
  canvas.addEventListener("webglcontextrestored", function () {
    if (!lost) return;
    lost = false;
    clearTimeout(fallback);
    reopenCanvas(0);
  });
  document.addEventListener("visibilitychange", waitInSight);
}
function replaceCanvas(lost) {
  var canvas = lost.cloneNode(false);
  lost.replaceWith(canvas);
  Module.canvas = canvas;
  keepFocus(canvas);
  reopenCanvas(1);
}
// The game reads its sheets again for the new canvas: the pixels of those the page decoded are
// written again first.
function reopenCanvas(software) {
  var sheets = typeof FirstVisit === "undefined" ? Promise.resolve() : FirstVisit.sheetsAgain();
  sheets.then(function () {
    Module.ccall("tessolinReopenCanvas", null, ["number"], [software]);
  });
}
watchContext(Module.canvas);

// The dim behind the game's dialogs covers the page's background too (the strips under a
// notch and over a home bar); an inset shadow lies over the background and under the canvas.
Module.tessolinDimPage = function (opacity) {
  document.body.style.boxShadow = opacity > 0 ? "inset 0 0 0 100vmax rgba(0, 0, 0, " + opacity + ")" : "";
};
