// The palette PNG as `varnok52 render` writes it (platform/png/palette_png.cpp, through libpng's
// simplified writer), byte for byte: libpng is not part of the browser build, so its choices are
// spelled out here. The palette holds the colours the picture uses, in the order of their
// indices; chunks IHDR, PLTE, tRNS when colour 0 is used and transparent (it is then entry 0,
// one alpha), IDAT (8192 bytes each but the last), IEND; the fewest bits per pixel that hold the
// palette; no row filters; zlib at its default level, with the window shrunk to small data as
// libpng shrinks it. The deflate is pako's, which produces
// zlib's very stream; the tests compare the bytes with render's.
'use strict';

var varnok52PalettePng = (() => {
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
    const indices = colourIndices.map((index) => entryOf[index]);
    const entries = palette.length / 3;
    const depth = entries <= 2 ? 1 : entries <= 4 ? 2 : entries <= 16 ? 4 : 8;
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
    header.set([depth, 3, 0, 0, 0], 8);  // palette colour, deflate, no filters, not interlaced
    const parts = [
      new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
      chunk('IHDR', header),
      chunk('PLTE', palette),
    ];
    if (transparent && used[0]) parts.push(chunk('tRNS', new Uint8Array([0])));
    for (let at = 0; at < stream.length; at += 8192) {
      parts.push(chunk('IDAT', stream.subarray(at, at + 8192)));
    }
    parts.push(chunk('IEND', new Uint8Array(0)));
    return new Blob(parts, { type: 'image/png' });
  }

  return { encode };
})();
