// Touch manners: on a device whose main pointer is a finger the page's words say "tap"; a touch draws no keyboard
// focus frame, which comes back at the next key press, for keyboard users; the turn hint shows while a touch screen
// is held upright. The canvas's own manners (no scrolling, zooming, selection or menu) are in tarnwick-page.css.
'use strict';

(() => {
  const root = document.documentElement;
  const touchFirst = matchMedia('(pointer: coarse)');
  const upright = matchMedia('(orientation: portrait)');
  const turnHint = document.getElementById('turn-hint');

  function followDevice() {
    for (const element of document.querySelectorAll('[data-touch-text]')) {
      element.dataset.mouseText ??= element.textContent;
      element.textContent = touchFirst.matches ? element.dataset.touchText : element.dataset.mouseText;
    }
    turnHint.hidden = !(touchFirst.matches && upright.matches);
    // A touch screen starts without the frame: the engine's canvas takes the focus at its start.
    if (touchFirst.matches && !root.classList.contains('keyboard-used')) {
      root.classList.add('touch-used');
    }
  }
  touchFirst.addEventListener('change', followDevice);
  upright.addEventListener('change', followDevice);
  followDevice();

  window.addEventListener('pointerdown', (event) => {
    if (event.pointerType !== 'mouse') {
      root.classList.add('touch-used');
      root.classList.remove('keyboard-used');
    }
  }, { capture: true, passive: true });
  window.addEventListener('keydown', () => {
    root.classList.remove('touch-used');
    root.classList.add('keyboard-used');
  }, { capture: true, passive: true });
})();
