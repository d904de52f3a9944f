// The page around the game's canvas: the emscripten module's settings, audio after the first
// gesture and the service worker for offline play.
"use strict";

var Module = {
  canvas: document.getElementById("canvas"),
  print: function (text) { console.log(text); },
  printErr: function (text) { console.log(text); },

  // Called after each drawn frame with the milliseconds its step took; the first frame is
  // marked for timing, and the last steps are kept for the performance figures.
  tessolinFrames: 0,
  tessolinFrameMs: [],
  tessolinFrameDrawn: function (milliseconds) {
    if (!Module.tessolinFrames) performance.mark("tessolin-first-frame");
    Module.tessolinFrames++;
    Module.tessolinFrameMs.push(milliseconds);
    if (Module.tessolinFrameMs.length > 600) Module.tessolinFrameMs.shift();
  },
};

// Browsers start audio only after a gesture: the first touch, click or key resumes it (touchend,
// not touchstart, is the gesture a phone's browser accepts).
(function () {
  var events = ["touchend", "pointerup", "mousedown", "keydown"];
  function resume() {
    var context = Module.SDL2 && Module.SDL2.audioContext;
    if (!context) return;
    if (context.state === "suspended") context.resume();
    events.forEach(function (name) { window.removeEventListener(name, resume, true); });
  }
  events.forEach(function (name) { window.addEventListener(name, resume, true); });
})();

Module.canvas.addEventListener("contextmenu", function (event) { event.preventDefault(); });

if ("serviceWorker" in navigator) {
  window.addEventListener("load", function () {
    navigator.serviceWorker.register("sw.js").catch(function (error) {
      console.log("service worker not registered: " + error);
    });
  });
}
