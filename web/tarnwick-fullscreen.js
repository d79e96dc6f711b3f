// The full-screen control, the same switch as the game's F4. Where the browser can put an element in full screen
// the engine does it: it listens to the control's clicks (watchPageFullScreen), toggles as F4 does and saves the
// setting, and it takes the browser's own way out (Escape, a gesture) as a change of the setting. Elsewhere (an
// iPhone's browser, which puts no element but a video in full screen) the control makes the page show nothing but
// the game, filling the window, until the control or Escape brings the page back.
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

  control.addEventListener('click', () => {
    if (!canTakeScreen()) {
      setGameOnly(!root.classList.contains('game-only'));
    }
  });
  window.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && root.classList.contains('game-only')) {
      setGameOnly(false);
    }
  });
  for (const type of ['fullscreenchange', 'webkitfullscreenchange']) {
    document.addEventListener(type, showState);
  }
  showState();
})();
