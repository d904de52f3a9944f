// The page around the game's canvas: the emscripten module's settings, the canvas's fit in the
// viewport, audio after the first gesture and the service worker for offline play.
"use strict";

var Module = {
  canvas: document.getElementById("canvas"),
  print: function (text) { console.log(text); },
  printErr: function (text) { console.log(text); },

  // Called by the game once with the canvas's width over height; the canvas keeps that shape,
  // as large as the viewport allows, when the window is resized or the phone is turned.
  tessolinFitCanvas: function (aspect) {
    var canvas = Module.canvas;
    function fit() {
      var width = Math.min(window.innerWidth, window.innerHeight * aspect);
      canvas.style.width = width + "px";
      canvas.style.height = width / aspect + "px";
    }
    window.addEventListener("resize", fit);
    fit();
  },

  // Called after each drawn frame; the first one is marked for timing.
  tessolinFrameDrawn: function () {
    if (!Module.tessolinFrames) performance.mark("tessolin-first-frame");
    Module.tessolinFrames = (Module.tessolinFrames || 0) + 1;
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
