// The browser side of web.cpp, run when the program's script loads (before the page's load event).

// The keyboard as the program's key wait sees it, collecting from now on, so keys typed before
// the wait count. Lone modifier and lock keys are no keystroke and auto-repeats are ignored;
// Ctrl+Pause is Ctrl-Break, remembered until a wait takes it. On the canvas a tap or click is a
// keystroke and a long press Ctrl-Break, so that touch screens reach both endings.
var varnok52Keyboard = (() => {
  const notKeystrokes = new Set([
    'Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'Super', 'Hyper', 'Fn', 'FnLock',
    'CapsLock', 'NumLock', 'ScrollLock', 'Symbol', 'SymbolLock',
  ]);
  let keystrokes = 0;
  let breakPending = false;
  let wake = null;

  function arrive(isBreak) {
    if (isBreak) {
      breakPending = true;
    } else {
      ++keystrokes;
    }
    if (wake) wake();
  }

  addEventListener('keydown', (event) => {
    if (event.repeat || notKeystrokes.has(event.key)) return;
    // Chromium reports Ctrl+Pause as Pause with Ctrl held; Windows turns it into Cancel.
    arrive(event.ctrlKey && (event.code === 'Pause' || event.key === 'Cancel'));
  });

  const canvas = Module['canvas'];
  if (canvas instanceof HTMLCanvasElement) {
    const longPressMs = 800;
    let press = null;  // the timer of the press under way; it fires the break while still held
    canvas.addEventListener('pointerdown', (event) => {
      if (!event.isPrimary || event.button !== 0 || press !== null) return;
      event.preventDefault();  // no selection, no emulated mouse events after a touch
      canvas.setPointerCapture(event.pointerId);
      press = setTimeout(() => {
        press = null;
        arrive(true);
      }, longPressMs);
    });
    const release = (counts) => {
      if (press === null) return;
      clearTimeout(press);
      press = null;
      if (counts) arrive(false);
    };
    canvas.addEventListener('pointerup', () => release(true));
    canvas.addEventListener('pointercancel', () => release(false));
    // A long press would otherwise open the context menu (mouse) or a callout (touch).
    canvas.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  return {
    // Resolves to 1 for a break, else to 0 once a keystroke is there, and takes it.
    async take() {
      while (!breakPending && keystrokes === 0) {
        await new Promise((resolve) => { wake = resolve; });
        wake = null;
      }
      if (breakPending) return 1;
      --keystrokes;
      return 0;
    },
  };
})();

// exit() ends the program by throwing ExitStatus; after the key wait that happens inside the
// promise that resumed the program, where nothing else catches it.
addEventListener('unhandledrejection', (event) => {
  if (event.reason instanceof ExitStatus) event.preventDefault();
});
