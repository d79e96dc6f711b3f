// The sound from the player's first gesture, on touch screens too. Browsers start an audio context only from an
// event that carries the player's activation: a key press, a mouse press, the end of a touch or the release of a
// pointer, never the start of a touch. The runtime resumes SDL's context once, at the first keydown, mousedown or
// touchstart; on a touch screen that first touchstart gives no activation, and SDL cancels the touch's default
// actions, so the mousedown that a tap would bring never comes. Here every such gesture resumes the context until it
// runs, and the sound hint goes only once it really runs. Loaded after tarnwick-page.js, before the engine's script.
'use strict';

(() => {
  const hint = document.getElementById('sound-hint');
  const contexts = new Set();

  const isRunning = () => [...contexts].some((context) => context.state === 'running');
  // After the gesture's own handlers: the bar's controls do not move under the press that started the sound.
  const updateHint = () => {
    if (isRunning() && !hint.hidden) {
      setTimeout(() => {
        hint.hidden = true;
      }, 0);
    }
  };

  function watch(context) {
    if (!context || contexts.has(context)) {
      return;
    }
    contexts.add(context);
    context.addEventListener('statechange', updateHint);
    updateHint();
  }

  function resume() {
    for (const context of contexts) {
      if (context.state === 'suspended') {
        context.resume().then(updateHint, () => {
          // Refused without activation: the next gesture asks again.
        });
      }
    }
  }
  // On the window after the target's handlers: a key that opens the file chooser opens it first.
  for (const type of ['pointerup', 'touchend', 'click', 'mousedown', 'keydown']) {
    window.addEventListener(type, resume, { passive: true });
  }

  // SDL keeps its audio context in Module.SDL2.audioContext, making the object only when the page gave none: the
  // page's object sees every context SDL makes.
  let current;
  const sdl = {};
  Object.defineProperty(sdl, 'audioContext', {
    configurable: true,
    enumerable: true,
    get: () => current,
    set: (context) => {
      current = context;
      watch(context);
    },
  });
  if (window.Module && Module.SDL2 === undefined) {
    Module.SDL2 = sdl;
  }
})();
