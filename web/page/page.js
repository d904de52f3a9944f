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
      registerServiceWorker();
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
  },
};

// The game draws again only what changed from one frame to the next, so the canvas's WebGL
// picture must stay after the browser shows it; SDL asks for the context without saying so.
(function () {
  var canvas = Module.canvas;
  var getContext = canvas.getContext;
  canvas.getContext = function (type, attributes) {
    if (/webgl/.test(type)) attributes = Object.assign({}, attributes, { preserveDrawingBuffer: true });
    return getContext.call(canvas, type, attributes);
  };
})();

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
Module.canvas.focus({ preventScroll: true });
Module.canvas.addEventListener("pointerdown", function () { Module.canvas.focus({ preventScroll: true }); });
Module.canvas.addEventListener("contextmenu", function (event) { event.preventDefault(); });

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
