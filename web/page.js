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

  // The largest whole number of device pixels per screen pixel that fits between the heading and
  // the controls, placed on whole device pixels so that every screen pixel stays a sharp square.
  // Where the room is less than 640x480 CSS pixels, the screen is scaled to fill it (and smoothed,
  // see page.css). The heading, the screen and the controls are centred together.
  function fitFrame() {
    const ratio = window.devicePixelRatio || 1;
    const rows = heading.getBoundingClientRect().height + controls.getBoundingClientRect().height;
    const available = [document.documentElement.clientWidth * ratio, (innerHeight - rows) * ratio];
    const fit = Math.min(available[0] / screenWidth, available[1] / screenHeight);
    // Below 640x480 CSS pixels of room (phones, whatever their pixel density) the screen fills it.
    const scale = fit >= ratio ? Math.floor(fit) : fit;
    const size = [Math.floor(screenWidth * scale), Math.floor(screenHeight * scale)];
    const half = (free) => Math.max(0, Math.floor(free / 2)) / ratio;
    frame.classList.toggle('reduced', scale !== Math.floor(scale));
    document.body.style.setProperty('--frame-width', `${size[0] / ratio}px`);
    stage.style.height = `${size[1] / ratio}px`;
    heading.style.marginTop = `${half(available[1] - size[1])}px`;
    frame.style.width = `${size[0] / ratio}px`;
    frame.style.height = `${size[1] / ratio}px`;
    frame.style.left = `${half(available[0] - size[0])}px`;
    frame.style.top = `${Math.round(stage.getBoundingClientRect().top * ratio) / ratio}px`;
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

  // The button appears in the room kept for it; focus stays, so the key that ended the run
  // cannot also press it.
  function showEnd() {
    again.hidden = false;
  }

  again.addEventListener('click', () => location.reload());

  return {
    canvas: screen,
    thisProgram: 'varnok52-demo',
    print: writeLine,
    printErr: writeLine,
    onExit(status) {
      writeLine(`exit status ${status}`);
      document.body.dataset.exitStatus = String(status);
      showEnd();
    },
    onAbort(what) {
      writeLine(`stopped: ${what}`);
      showEnd();
    },
  };
})();
