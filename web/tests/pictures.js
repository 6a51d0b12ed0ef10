// Pictures made for the tests: 24-bit BMP and PNG files of gradients with noise, so that the colour
// sum changes at almost every pixel as in a photo.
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

/// Writes a `width` x `height` 8-bit RGB PNG of the same kind of picture to `file`.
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
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'latin1');
    const sum = Buffer.alloc(4);
    sum.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, sum]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;  // bits per sample
  header[9] = 2;  // RGB
  fs.writeFileSync(file, Buffer.concat([Buffer.from('\x89PNG\r\n\x1a\n', 'latin1'), chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(rows, { level: 1 })), chunk('IEND', Buffer.alloc(0))]));
}

const kCrcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

/// PNG's check sum of `bytes`.
function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = kCrcTable[(c ^ byte) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
