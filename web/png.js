// The PNG as `varnok52 render` writes it (platform/png/png_file.cpp, through libpng), byte for
// byte: libpng is not part of the browser build, so its choices are spelled out here. The file
// holds the colours the picture uses: a palette of them in the order of their indices, or, when
// every one is a grey that greyscale of some depth holds exactly and that depth is no deeper
// than the palette's, greyscale without a palette; chunks IHDR, PLTE (palette only), tRNS when
// colour 0 is used and transparent (palette entry 0 at alpha 0, or colour 0's grey, which then
// no other used colour may share, else the palette it is), IDAT (8192 bytes each but the last),
// IEND; the fewest bits per pixel that hold the colours; no row filters; zlib at its default
// level, with the window shrunk to small data as libpng shrinks it. The deflate is pako's,
// which produces zlib's very stream; the tests compare the bytes with render's.
'use strict';

var varnok52Png = (() => {
  const crcTable = new Uint32Array(256).map((_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c;
  });

  function crc32(bytes, crc = 0xffffffff) {
    for (const byte of bytes) crc = crcTable[(crc ^ byte) & 0xff] ^ (crc >>> 8);
    return crc;
  }

  function chunk(type, body) {
    const out = new Uint8Array(12 + body.length);
    const view = new DataView(out.buffer);
    view.setUint32(0, body.length);
    const name = new TextEncoder().encode(type);
    out.set(name, 4);
    out.set(body, 8);
    view.setUint32(8 + body.length, (crc32(body, crc32(name)) ^ 0xffffffff) >>> 0);
    return out;
  }

  // libpng's window for a zlib stream of `size` bytes: 32 KiB, halved while the data and zlib's
  // lookahead still fit in half of it, for data of at most 16 KiB.
  function windowBits(size) {
    let bits = 15;
    if (size <= 16384) {
      for (let half = 1 << (bits - 1); size + 262 <= half; half >>= 1) --bits;
    }
    return bits;
  }

  // libpng then declares in the stream's header the smallest window that holds the data itself,
  // and sets the check bits to match.
  function shrinkDeclaredWindow(stream, size) {
    if (size > 16384 || (stream[0] & 0x0f) !== 8 || (stream[0] & 0xf0) > 0x70) return;
    let info = stream[0] >> 4;
    let half = 1 << (info + 7);
    if (size > half) return;
    do {
      half >>= 1;
      --info;
    } while (info > 0 && size <= half);
    stream[0] = (stream[0] & 0x0f) | (info << 4);
    const flags = stream[1] & 0xe0;
    stream[1] = flags + 0x1f - (((stream[0] << 8) + flags) % 0x1f);
  }

  // The grey sample of each colour index at the fewest bits (1, 2, 4; at most `most`) whose
  // greys hold every used colour exactly, or null when none do.
  function greySamples(colours, used, most) {
    for (let depth = 1; depth <= most; depth *= 2) {
      const step = 255 / ((1 << depth) - 1);
      const samples = new Uint8Array(used.length);
      const exact = used.every((inUse, index) => {
        const [red, green, blue] = colours.subarray(index * 3, index * 3 + 3);
        samples[index] = red / step;
        return !inUse || (red === green && red === blue && red % step === 0);
      });
      if (exact) return { depth, samples };
    }
    return null;
  }

  // `picture`: { width, height, palette (red, green, blue per entry), indices (one per pixel) };
  // `transparent`: colour 0 lets what lies behind show.
  function encode({ width, height, palette: colours, indices: colourIndices }, transparent) {
    const used = new Uint8Array(colours.length / 3);
    for (const index of colourIndices) used[index] = 1;
    const entryOf = new Uint8Array(used.length);
    const kept = [];
    used.forEach((inUse, index) => {
      if (!inUse) return;
      entryOf[index] = kept.length / 3;
      kept.push(...colours.subarray(index * 3, index * 3 + 3));
    });
    const palette = new Uint8Array(kept);
    const entries = palette.length / 3;
    const paletteDepth = entries <= 2 ? 1 : entries <= 4 ? 2 : entries <= 16 ? 4 : 8;
    // A greyscale tRNS makes every pixel of colour 0's grey transparent, not colour 0 alone.
    const sameAsBackground = (index) => [0, 1, 2].every((k) => colours[index * 3 + k] === colours[k]);
    const sharesBackground = used.some((inUse, index) => index > 0 && inUse && sameAsBackground(index));
    const grey = transparent && used[0] && sharesBackground ? null
      : greySamples(colours, used, paletteDepth);
    const depth = grey ? grey.depth : paletteDepth;
    const valueOf = grey ? grey.samples : entryOf;
    const indices = colourIndices.map((index) => valueOf[index]);
    const stride = Math.ceil((width * depth) / 8);
    const rows = new Uint8Array((stride + 1) * height);  // each row: filter type 0, then pixels
    for (let y = 0; y < height; ++y) {
      const row = y * (stride + 1) + 1;
      for (let x = 0; x < width; ++x) {
        const bit = x * depth;
        rows[row + (bit >> 3)] |= indices[y * width + x] << (8 - depth - (bit & 7));
      }
    }
    const stream = pako.deflate(rows, { level: 6, memLevel: 8, windowBits: windowBits(rows.length) });
    shrinkDeclaredWindow(stream, rows.length);

    const header = new Uint8Array(13);
    const view = new DataView(header.buffer);
    view.setUint32(0, width);
    view.setUint32(4, height);
    // greyscale or palette colour, deflate, no filters, not interlaced
    header.set([depth, grey ? 0 : 3, 0, 0, 0], 8);
    const parts = [
      new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
      chunk('IHDR', header),
    ];
    if (!grey) parts.push(chunk('PLTE', palette));
    if (transparent && used[0]) {
      // Entry 0's alpha, or colour 0's grey as a 16-bit sample.
      parts.push(chunk('tRNS', new Uint8Array(grey ? [0, grey.samples[0]] : [0])));
    }
    for (let at = 0; at < stream.length; at += 8192) {
      parts.push(chunk('IDAT', stream.subarray(at, at + 8192)));
    }
    parts.push(chunk('IEND', new Uint8Array(0)));
    return new Blob(parts, { type: 'image/png' });
  }

  return { encode };
})();
