// The browser side of web.cpp, run when the program's script loads (before the page's load event).

// The keyboard as the program's key wait sees it, collecting from now on, so keys typed before
// the wait count. Lone modifier and lock keys are no keystroke and auto-repeats are ignored;
// Ctrl+Pause is Ctrl-Break, remembered until a wait takes it.
var varnok52Keyboard = (() => {
  const notKeystrokes = new Set([
    'Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'Super', 'Hyper', 'Fn', 'FnLock',
    'CapsLock', 'NumLock', 'ScrollLock', 'Symbol', 'SymbolLock',
  ]);
  let keystrokes = 0;
  let breakPending = false;
  let wake = null;

  addEventListener('keydown', (event) => {
    if (event.repeat || notKeystrokes.has(event.key)) return;
    // Chromium reports Ctrl+Pause as Pause with Ctrl held; Windows turns it into Cancel.
    if (event.ctrlKey && (event.code === 'Pause' || event.key === 'Cancel')) {
      breakPending = true;
    } else {
      ++keystrokes;
    }
    if (wake) wake();
  });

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
