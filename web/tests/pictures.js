// Pictures made for the tests: 24-bit BMP and 8-bit PNG files of gradients with noise, so that
// the colour sum changes at almost every pixel as in a photo; EXIF orientations added to JPEG and
// PNG files; 16-bit PNGs.
import fs from 'node:fs';
import zlib from 'node:zlib';

/// Writes a `width` x `height` 24-bit BMP to `file`.
export function writePhotoBmp(file, width, height) {
  const row = Math.ceil((width * 3) / 4) * 4;
  const bytes = Buffer.alloc(54 + row * height);
  bytes.write('BM', 0, 'latin1');
  bytes.writeUInt32LE(bytes.length, 2);
  bytes.writeUInt32LE(54, 10);
  bytes.writeUInt32LE(40, 14);
  bytes.writeInt32LE(width, 18);
  bytes.writeInt32LE(height, 22);
  bytes.writeUInt16LE(1, 26);
  bytes.writeUInt16LE(24, 28);
  bytes.writeUInt32LE(row * height, 34);
  let noise = 12345;
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      noise = (noise * 1103515245 + 12345) & 0x7fffffff;
      const at = 54 + y * row + x * 3;
      bytes[at] = (x * 255 / width + (noise & 15)) & 255;
      bytes[at + 1] = (y * 255 / height + ((noise >> 4) & 15)) & 255;
      bytes[at + 2] = ((x + y) * 127 / (width + height) + ((noise >> 8) & 31)) & 255;
    }
  }
  fs.writeFileSync(file, bytes);
}

const kCrcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = kCrcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

/// A PNG chunk with its check sum.
export function pngChunk(type, data) {
  const typed = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const sum = Buffer.alloc(4);
  sum.writeUInt32BE(crc32(typed));
  return Buffer.concat([length, typed, sum]);
}

/// EXIF data (big-endian) that holds only an orientation.
export function orientationBlock(orientation) {
  const block = Buffer.alloc(26);
  block.write('MM\0*', 0, 'latin1');
  block.writeUInt32BE(8, 4);
  block.writeUInt16BE(1, 8);
  block.writeUInt16BE(274, 10);
  block.writeUInt16BE(3, 12);
  block.writeUInt32BE(1, 14);
  block.writeUInt16BE(orientation, 18);
  return block;
}

/// A JPEG's or PNG's bytes with EXIF data that holds `orientation`, where the format keeps it.
export function withOrientation(file, orientation) {
  const block = orientationBlock(orientation);
  if (file[0] === 0xff && file[1] === 0xd8) {
    const segment = Buffer.concat([Buffer.from([0xff, 0xe1, 0, 0]), Buffer.from('Exif\0\0', 'latin1'), block]);
    segment.writeUInt16BE(segment.length - 2, 2);
    return Buffer.concat([file.subarray(0, 2), segment, file.subarray(2)]);
  }
  const afterHeader = 8 + 25;
  return Buffer.concat([file.subarray(0, afterHeader), pngChunk('eXIf', block), file.subarray(afterHeader)]);
}

/// A 16-bit PNG of `channels` samples a pixel (1 grey, 2 grey and alpha, 3 RGB, 4 RGBA) that
/// differ in both bytes from pixel to pixel; `transparent` is a tRNS colour for grey or RGB,
/// which the first pixel takes; `imageData` changes the compressed data.
export function png16(width, height, channels, { transparent, imageData = (data) => data } = {}) {
  const rowBytes = width * channels * 2;
  const raw = Buffer.alloc(height * (1 + rowBytes));
  let noise = 4321;
  for (let y = 0; y < height; ++y) {
    raw[y * (1 + rowBytes)] = y % 5;  // every filter type in turn, applied as "none" would be read
    for (let k = 0; k < rowBytes; ++k) {
      noise = (noise * 1103515245 + 12345) & 0x7fffffff;
      raw[y * (1 + rowBytes) + 1 + k] = noise >> 16;
    }
  }
  if (transparent) {
    for (let k = 0; k < transparent.length; ++k) raw.writeUInt16BE(transparent[k], 1 + 2 * k);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 16;
  header[9] = [0, 0, 4, 2, 6][channels];
  const chunks = [pngChunk('IHDR', header)];
  if (transparent) {
    const key = Buffer.alloc(2 * transparent.length);
    transparent.forEach((sample, k) => key.writeUInt16BE(sample, 2 * k));
    chunks.push(pngChunk('tRNS', key));
  }
  chunks.push(pngChunk('IDAT', imageData(zlib.deflateSync(raw))), pngChunk('IEND', Buffer.alloc(0)));
  return Buffer.concat([Buffer.from('\x89PNG\r\n\x1a\n', 'latin1'), ...chunks]);
}

/// Writes a `width` x `height` 8-bit RGB PNG of the photo-like kind to `file`.
export function writePhotoPng(file, width, height) {
  const rows = Buffer.alloc((width * 3 + 1) * height);
  let noise = 12345;
  for (let y = 0, at = 0; y < height; ++y) {
    rows[at++] = 0;  // no filter
    for (let x = 0; x < width; ++x) {
      noise = (noise * 1103515245 + 12345) & 0x7fffffff;
      rows[at++] = ((x + y) * 127 / (width + height) + ((noise >> 8) & 31)) & 255;
      rows[at++] = (y * 255 / height + ((noise >> 4) & 15)) & 255;
      rows[at++] = (x * 255 / width + (noise & 15)) & 255;
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 2;  // RGB
  fs.writeFileSync(file, Buffer.concat([Buffer.from('\x89PNG\r\n\x1a\n', 'latin1'), pngChunk('IHDR', header),
    pngChunk('IDAT', zlib.deflateSync(rows, { level: 1 })), pngChunk('IEND', Buffer.alloc(0))]));
}
