// The full-screen control, the same switch as the game's F4: the engine listens to the control's clicks
// (watchPageFullScreen), toggles as F4 does and saves the setting, and it takes the browser's own way out (Escape, a
// gesture) as a change of the setting. Where the browser can put an element in full screen the engine puts the
// game's canvas there. Elsewhere (an iPhone's browser, which puts no element but a video in full screen) the engine
// has the page show nothing but the game, filling the window (Module.showGameAlone), until the control, F4 or
// Escape brings the page back; the page tells the engine of a leave by Escape.
'use strict';

(() => {
  const control = document.getElementById('fullscreen');
  const canvas = document.getElementById('canvas');
  const root = document.documentElement;

  const canTakeScreen = () => Boolean(document.fullscreenEnabled || document.webkitFullscreenEnabled);
  const inBrowserFullScreen = () => Boolean(document.fullscreenElement || document.webkitFullscreenElement);
  const isGameAlone = () => inBrowserFullScreen() || root.classList.contains('game-only');

  function showState() {
    const alone = isGameAlone();
    control.textContent = alone ? 'Leave full screen' : 'Full screen';
    control.setAttribute('aria-pressed', String(alone));
  }

  function setGameOnly(on) {
    root.classList.toggle('game-only', on);
    showState();
    canvas.focus({ preventScroll: true });
  }

  Module.showGameAlone = (alone) => {
    if (!canTakeScreen()) {
      setGameOnly(alone);
    }
  };
  window.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && root.classList.contains('game-only')) {
      setGameOnly(false);
      Module.gameAloneChanged = true;
      Module.wakeEngine?.();
    }
  }, true);
  for (const type of ['fullscreenchange', 'webkitfullscreenchange']) {
    document.addEventListener(type, showState);
  }
  showState();
})();
