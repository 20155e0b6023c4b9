// The page around the demo: the screen fitted between the heading and the controls, the console
// line, the run's end. The program itself draws on the canvas and reads the keyboard and taps
// (platform/devices/web/).
'use strict';

var Module = (() => {
  const screenWidth = 640;
  const screenHeight = 480;
  const heading = document.getElementById('heading');
  const stage = document.getElementById('stage');
  const controls = document.getElementById('controls');
  const frame = document.getElementById('frame');
  const screen = document.getElementById('screen');
  const output = document.getElementById('output');
  const again = document.getElementById('again');

  // The largest whole number of CSS pixels per screen pixel that fits between the heading and
  // the controls: where that is a whole number of device pixels too, every screen pixel is a
  // sharp square of them; elsewhere (125 %, 175 %) the browser repeats rows and columns unevenly
  // but unblended (image-rendering: pixelated). Where the room is less than 640x480 CSS pixels,
  // the screen is scaled to fill it, smoothed (see page.css). The heading, the screen and the
  // controls are centred together, the screen's corner on a whole CSS pixel that is a whole
  // device pixel too (browsers snap images to the one or the other).
  function fitFrame() {
    const ratio = window.devicePixelRatio || 1;
    const isWhole = (value) => Math.abs(value - Math.round(value)) < 1e-6;
    const grid = [1, 2, 3, 4, 5, 6, 7, 8].find((step) => isWhole(step * ratio)) ?? 1;
    const onGrid = (length) => Math.floor(length / grid + 1e-6) * grid;
    const rows = heading.getBoundingClientRect().height + controls.getBoundingClientRect().height;
    const room = [document.documentElement.clientWidth, innerHeight - rows];
    const fit = Math.min(room[0] / screenWidth, room[1] / screenHeight);
    const reduced = fit < 1;
    const scale = reduced ? fit : Math.floor(fit);
    const onDevicePixels = (length) => Math.floor(length * ratio) / ratio;
    const size = [onDevicePixels(screenWidth * scale), onDevicePixels(screenHeight * scale)];
    frame.classList.toggle('reduced', reduced);
    document.body.style.setProperty('--frame-width', `${size[0]}px`);
    stage.style.height = `${size[1]}px`;
    const above = onGrid(Math.max(0, (room[1] - size[1]) / 2));
    heading.style.marginTop = `${above}px`;
    // The heading's height is the text's: the room above takes up what puts the screen on grid.
    const top = stage.getBoundingClientRect().top;
    const onGridTop = Math.ceil(top / grid - 1e-6) * grid;
    heading.style.marginTop = `${above + onGridTop - top}px`;
    frame.style.width = `${size[0]}px`;
    frame.style.height = `${size[1]}px`;
    frame.style.left = `${onGrid(Math.max(0, (room[0] - size[0]) / 2))}px`;
    frame.style.top = `${onGridTop}px`;
  }
  // The heading's lines depend on the frame's width and the frame's room on the heading's
  // height: a second pass settles both.
  const fitTwice = () => {
    fitFrame();
    fitFrame();
  };
  addEventListener('resize', fitTwice);
  fitTwice();
  screen?.focus();  // without a canvas the program itself says what is wrong

  function writeLine(text) {
    output.textContent += `${text}\n`;
  }

  // Only "Run again" starts a new run: keys and taps on the screen do nothing after the end, so
  // that keys typed ahead, or the tap that ended a run, cannot start another and take away the
  // last picture. The button appears in the room kept for it and takes the focus, so that Enter
  // presses it; the key that ended the run, still going on, must not.
  let keyAfterEnd = false;
  addEventListener('keydown', (event) => {
    if (document.body.classList.contains('ended') && !event.repeat) keyAfterEnd = true;
  }, true);

  function showEnd(how) {
    document.querySelector('#after-end .end-status').textContent = `The demo ${how}`;
    document.body.classList.add('ended');
    again.hidden = false;
    again.focus();
  }

  again.addEventListener('click', (event) => {
    const byKey = event.detail === 0;
    if (!byKey || keyAfterEnd) location.reload();
  });

  return {
    canvas: screen,
    thisProgram: 'varnok52-demo',
    print: writeLine,
    printErr: writeLine,
    onExit(status) {
      writeLine(`exit status ${status}`);
      document.body.dataset.exitStatus = String(status);
      showEnd(`ended (status ${status})`);
    },
    onAbort(what) {
      writeLine(`stopped: ${what}`);
      showEnd('stopped');
    },
  };
})();
