// The page around the demo: the screen scaled by whole factors, the console line, the run's end.
// The program itself draws on the canvas and reads the keyboard (platform/devices/web/).
'use strict';

var Module = (() => {
  const screenWidth = 640;
  const screenHeight = 480;
  const frame = document.getElementById('frame');
  const output = document.getElementById('output');
  const again = document.getElementById('again');

  // The largest whole number of device pixels per screen pixel that fits, at least one, placed
  // on whole device pixels so that every screen pixel stays a sharp square.
  function fitFrame() {
    const ratio = window.devicePixelRatio || 1;
    const available = [innerWidth * ratio, innerHeight * ratio];
    const scale = Math.max(
      1, Math.floor(Math.min(available[0] / screenWidth, available[1] / screenHeight)));
    const size = [screenWidth * scale, screenHeight * scale];
    const place = (free) => Math.max(0, Math.floor(free / 2)) / ratio;
    frame.style.width = `${size[0] / ratio}px`;
    frame.style.height = `${size[1] / ratio}px`;
    frame.style.left = `${place(available[0] - size[0])}px`;
    frame.style.top = `${place(available[1] - size[1])}px`;
  }
  addEventListener('resize', fitFrame);
  fitFrame();

  function writeLine(text) {
    output.textContent += `${text}\n`;
  }

  again.addEventListener('click', () => location.reload());

  return {
    canvas: document.getElementById('screen'),
    thisProgram: 'varnok52-demo',
    print: writeLine,
    printErr: writeLine,
    onExit(status) {
      writeLine(`exit status ${status}`);
      document.body.dataset.exitStatus = String(status);
      again.hidden = false;
    },
    onAbort(what) {
      writeLine(`stopped: ${what}`);
      again.hidden = false;
    },
  };
})();
