'use strict';
// The readable forms of a promotion program's dates and hours, as the settings form shows them:
// dates "YYYY-MM-DD" or "YYYY-MM-DD HH:mm" (store time), hours "HH:mm". A save with anything else, or
// with an end before its start, is refused naming the field; the counters never guess at one.

const { fail } = require('./util');

const DATE = /^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2}))?)?$/;

// A program date as "YYYY-MM-DD HH:mm"; a bare date starts at 00:00 or ends at 23:59. Null when empty,
// undefined when not readable.
function whenOf(text, asEnd) {
  const s = String(text ?? '').trim();
  if (!s) return null;
  const m = DATE.exec(s);
  if (!m) return undefined;
  const [y, mo, d] = [+m[1], +m[2], +m[3]];
  const day = new Date(Date.UTC(y, mo - 1, d));
  if (day.getUTCFullYear() !== y || day.getUTCMonth() !== mo - 1 || day.getUTCDate() !== d) return undefined;
  let hh = asEnd ? 23 : 0;
  let mm = asEnd ? 59 : 0;
  if (m[4] !== undefined) {
    [hh, mm] = [+m[4], +m[5]];
    if (hh > 23 || mm > 59) return undefined;
  }
  const pad = (n) => String(n).padStart(2, '0');
  return `${m[1]}-${m[2]}-${m[3]} ${pad(hh)}:${pad(mm)}`;
}

// Minutes of the day of "HH:mm"; null when empty, undefined when not readable.
function minutesOf(text) {
  const s = String(text ?? '').trim();
  if (!s) return null;
  const m = /^(\d{1,2}):(\d{2})$/.exec(s);
  return m && +m[1] < 24 && +m[2] < 60 ? +m[1] * 60 + +m[2] : undefined;
}

// Refuses a program whose dates or hours cannot be read back, or whose end is not after its start.
function checkProgramTimes({ starts_at: startsAt, ends_at: endsAt, schedule = {} }) {
  const start = whenOf(startsAt, false);
  const end = whenOf(endsAt, true);
  if (start === undefined) fail(400, `"Từ ngày" phải có dạng YYYY-MM-DD hoặc YYYY-MM-DD HH:mm (nhận được "${startsAt}")`, { field: 'starts_at' });
  if (end === undefined) fail(400, `"Đến ngày" phải có dạng YYYY-MM-DD hoặc YYYY-MM-DD HH:mm (nhận được "${endsAt}")`, { field: 'ends_at' });
  if (start && end && end <= start) fail(400, '"Đến ngày" phải sau "Từ ngày"', { field: 'ends_at' });
  if (minutesOf(schedule.timeStart) === undefined) fail(400, `"Giờ bắt đầu" phải có dạng HH:mm (nhận được "${schedule.timeStart}")`, { field: 'timeStart' });
  if (minutesOf(schedule.timeEnd) === undefined) fail(400, `"Giờ kết thúc" phải có dạng HH:mm (nhận được "${schedule.timeEnd}")`, { field: 'timeEnd' });
}

module.exports = { whenOf, minutesOf, checkProgramTimes };
