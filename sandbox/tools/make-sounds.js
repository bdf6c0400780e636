#!/usr/bin/env node
'use strict';
// Makes the notification sounds that the sandbox serves under /assets/sounds/notifications/.
// Run once when a sound changes; the .ogg files are committed. Needs `oggenc` (Debian: vorbis-tools).
// Usage: node tools/make-sounds.js

const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');

const RATE = 22050;
const OUT = path.join(__dirname, '..', 'assets', 'sounds', 'notifications');

// notes: [frequency Hz, start s, length s, volume]
const SOUNDS = {
  // the guest's self-order: a soft two-tone bell
  Information_Bell: [[880, 0, 0.7, 0.5], [1318.5, 0.18, 0.9, 0.4]],
  // a staff call: an insistent alternating alarm
  Alarmed: [[988, 0, 0.14, 0.5], [740, 0.16, 0.14, 0.5], [988, 0.32, 0.14, 0.5], [740, 0.48, 0.14, 0.5]],
  // an online order: a "ding-dong"
  Doorbell: [[659.3, 0, 0.6, 0.5], [523.3, 0.35, 0.8, 0.5]],
  // a payment: a short bright glass chime
  Glass: [[1568, 0, 0.5, 0.35], [2093, 0.05, 0.45, 0.25]],
  // the kitchen: three quick beeps
  Beeper: [[1200, 0, 0.08, 0.4], [1200, 0.14, 0.08, 0.4], [1200, 0.28, 0.08, 0.4]],
};

function render(notes) {
  const length = Math.max(...notes.map(([, s, l]) => s + l)) + 0.05;
  const samples = new Float32Array(Math.ceil(length * RATE));
  for (const [f, start, len, vol] of notes) {
    const from = Math.floor(start * RATE);
    const n = Math.floor(len * RATE);
    for (let i = 0; i < n && from + i < samples.length; i++) {
      const t = i / RATE;
      const attack = Math.min(1, t / 0.005);
      const decay = Math.exp(-4 * (t / len));
      samples[from + i] += vol * attack * decay * (Math.sin(2 * Math.PI * f * t) + 0.25 * Math.sin(4 * Math.PI * f * t));
    }
  }
  const data = Buffer.alloc(samples.length * 2);
  samples.forEach((v, i) => data.writeInt16LE(Math.round(Math.max(-1, Math.min(1, v)) * 32000), i * 2));
  const header = Buffer.alloc(44);
  header.write('RIFF', 0);
  header.writeUInt32LE(36 + data.length, 4);
  header.write('WAVEfmt ', 8);
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20);
  header.writeUInt16LE(1, 22);
  header.writeUInt32LE(RATE, 24);
  header.writeUInt32LE(RATE * 2, 28);
  header.writeUInt16LE(2, 32);
  header.writeUInt16LE(16, 34);
  header.write('data', 36);
  header.writeUInt32LE(data.length, 40);
  return Buffer.concat([header, data]);
}

fs.mkdirSync(OUT, { recursive: true });
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tillora-sounds-'));
for (const [name, notes] of Object.entries(SOUNDS)) {
  const wav = path.join(tmp, `${name}.wav`);
  fs.writeFileSync(wav, render(notes));
  execFileSync('oggenc', ['--quiet', '-q', '0', '-o', path.join(OUT, `${name}.ogg`), wav]);
}
fs.rmSync(tmp, { recursive: true, force: true });
console.log(`sounds written to ${OUT}`);
