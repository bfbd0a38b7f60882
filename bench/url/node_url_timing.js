// Times Node's URL parser on the text of a file, for the URL benchmark: runs
// `new URL(text)` `repetitions` times after one warm-up run and prints the
// median time of one parse in nanoseconds.
'use strict';
const fs = require('fs');

const text = fs.readFileSync(process.argv[2], 'utf8');
const repetitions = Number(process.argv[3] || 5);
const parse = () => {
  try {
    return new URL(text).href.length;
  } catch {
    return -1;
  }
};
parse();
const times = [];
for (let i = 0; i < repetitions; i++) {
  const start = process.hrtime.bigint();
  parse();
  times.push(Number(process.hrtime.bigint() - start));
}
times.sort((a, b) => a - b);
process.stdout.write(String(times[Math.floor(times.length / 2)]) + '\n');
