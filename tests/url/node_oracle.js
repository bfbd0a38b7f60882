// Prints how Node's URL parses a list of (input, base) pairs, one line each,
// for the URL parser's differential test. Every field is the hex of its
// UTF-8 bytes so that the reader needs no JSON or escaping rules:
//
//   source <TAB> input <TAB> base|- <TAB> agrees|- <TAB> F
//   source <TAB> input <TAB> base|- <TAB> agrees|- <TAB> O <TAB> href origin protocol
//       username password host hostname port pathname search hash (tab-separated)
//
// source is "data" for the web-platform-tests file, "corpus" for the
// generated cases; agrees is "=" when Node matches the data file's
// expectation, "!" when it does not, "-" for corpus cases.
'use strict';
const fs = require('fs');

const hex = (text) => Buffer.from(text, 'utf8').toString('hex');
const fields = ['href', 'origin', 'protocol', 'username', 'password', 'host', 'hostname', 'port',
  'pathname', 'search', 'hash'];

function nodeParse(input, base) {
  try {
    return base === null ? new URL(input) : new URL(input, base);
  } catch {
    return null;
  }
}

function emit(source, input, base, expectation) {
  const url = nodeParse(input, base);
  let agrees = '-';
  if (expectation !== undefined) {
    if (expectation.failure) {
      agrees = url === null ? '=' : '!';
    } else if (url === null) {
      agrees = '!';
    } else {
      agrees = fields.every((f) => expectation[f] === undefined || expectation[f] === url[f])
        ? '=' : '!';
    }
  }
  const head = [source, hex(input), base === null ? '-' : hex(base), agrees];
  if (url === null) {
    head.push('F');
  } else {
    head.push('O');
    for (const f of fields) head.push(hex(url[f]));
  }
  process.stdout.write(head.join('\t') + '\n');
}

// The web-platform-tests data: entries are comments (strings) or cases.
const dataFile = process.argv[2];
if (dataFile) {
  for (const entry of JSON.parse(fs.readFileSync(dataFile, 'utf8'))) {
    if (typeof entry === 'string') continue;
    const base = entry.base === undefined ? null : entry.base;
    emit('data', entry.input, base, entry);
  }
}

// A generated corpus of address-bar-like inputs.
const hosts = [
  'example.com', 'EXAMPLE.Com', 'www.example.com.', 'a..b', '.', '..', 'a.b.c.d.e.f.g',
  'bücher.de', 'BÜCHER.de', 'xn--bcher-kva.de', 'XN--BCHER-KVA.DE', '例え.テスト', 'ｅｘａｍｐｌｅ.com',
  'ß.de', 'straße.de', 'ﬀ.com', 'a\u200db.com', '\u0627\u0644\u0639\u0631\u0628\u064a\u0629.com',
  '\u05d0\u05d1.\u05d2', '\u00ad.com', 'a\u00adb.com', '☃.net', '💩.la', 'аррӏе.com',
  'ab--cd.com', '-a-.com', 'a_b.com', 'xn--', 'xn--a', 'xn--zca.de', 'xn--nxa.com', 'a.xn--nxa',
  'xn--ls8h.la', 'Ⅷ.com', '①.com', '\u2024.com', 'a\u3002b\uff0ec\uff61d',
  'a\u0301.com', '\u0301a.com', 'ＡＢＣ.com', 'a%2Eb', '%41.com', '%zz.com', 'a%', '%', '%25',
  '%ef%bc%85', '%e2%98%83.net', '%C3%BC.de', '%80.com', 'a b', 'a%20b', 'a<b', 'a>b', 'a^b',
  'a|b', 'a"b', 'a{b', 'a`b', "a'b", 'a*b', 'a;b', 'a=b', 'a,b', 'a&b', 'a!b', 'a$b', 'a(b)', 'a~b',
  'a\u007fb', 'a\u0001b', 'a\u00a0b', 'a\u3000b', 'a\u2028b', 'localhost', 'LOCALHOST', 'localhost.',
  '127.0.0.1', '127.0.0.1.', '127.1', '127.0.1', '0x7f.1', '0x7F.0.0.1', '0177.0.0.1', '0x', '0x.0x',
  '00', '09', '08.1', '0x7g', '2130706433', '4294967295', '4294967296', '0xffffffff', '0x100000000',
  '1.2.3.4.5', '1.2.3.256', '1.2.65536', '256.1', '1.0x', '1.2.3.4.', '1.2.3.4..', '999999999999999999',
  'a.1', 'a.0x1', 'a.09', '1.a', 'example.123', 'example.0x', '１２７.0.0.1', '０ｘ７ｆ.1',
  '[::1]', '[::]', '[0::0]', '[1:2:3:4:5:6:7:8]', '[1:2:3:4:5:6:7:8:9]', '[1:2:3:4:5:6:7]',
  '[::ffff:192.168.0.1]', '[::ffff:c0a8:1]', '[1::2:0:0:3]', '[0:0:1:0:0:1:0:0]', '[1:0:0:2:0:0:0:3]',
  '[::1.2.3]', '[::1.2.3.4.5]', '[::01.2.3.4]', '[::1.2.3.256]', '[:1]', '[1:]', '[1:::2]', '[::1::]',
  '[fe80::1%25eth0]', '[FE80::ABCD]', '[12345::]', '[::1', '::1]', '[]', '[ ]', '[a]', '[::1]x',
  '\u1e9e.de', '\u2260.com', 'a\u226eb.com', '\u{1FAE8}.com', '\u{31350}.com', '\u0b3c.com',
  '\u00e0.\u05d0', '\u05d0.1', '\u3164.com', '\u115f.com',
  '\ufe0f.com', 'a\ufe0f.com', '\u200c.com', 'a\u094d\u200cb.com', '\u0378.com', '\u{e0001}.com',
  '\u{1F1E6}.com', '\u{1F600}\u200d.com', 'x\u00b7l.com', 'l\u00b7l.com', '\u0640.com', 'a\u180bb.com',
  '[1:2:3:4:5:6:1.2.3.4]', '[1:2:3:4:5:6:7:1.2.3.4]', '[::127.0.0.1]', '[0000:0000::0001]',
];
const prefixes = [
  'http://', 'https://', 'HTTPS://', 'hTtP://', 'ws://', 'wss://', 'ftp://', 'file://', 'foo://',
  'git+ssh://', 'http:', 'http:/', 'http:\\\\', 'https:///', 'HTTP:\\/', '//', '',
];
for (const prefix of prefixes) {
  for (const host of hosts) emit('corpus', prefix + host + '/', null);
}
for (const host of hosts) {
  emit('corpus', 'http://' + host, null);
  emit('corpus', 'foo://' + host + ':1/x', null);
  emit('corpus', 'https://' + host + ':443/p?q#f', null);
  emit('corpus', 'file://' + host + '/C:/x', null);
}

const userinfos = ['', 'user@', 'user:pass@', 'us er:p@ss@', ':@', '@', 'a:b:c@', '%41:%zz@',
  'ü:ö@', 'a@b@', 'a\\b@', 'a/b@', 'a?b@', 'a#b@', "a;b'c=d[e]f^g|h`{}<>\"@", '::@'];
const ports = ['', ':', ':80', ':443', ':0', ':21', ':65535', ':65536', ':08080', ':1a', ':-1',
  ':0000000000000000000080', ':99999999999', ': 80'];
const paths = ['', '/', '/a/b/../c', '/./a', '/%2e%2E/x', '/a/%2e/b', '/a/.%2E/b', '/..', '/a/..',
  '/a/b/.', '/a b', '/ä', '\\x\\y', '/a?b c#d e', "?q='\"<>`{}^|", '#frag `x` "y" <z>',
  '/c:/x', '/C|/x', '/%zz%', '/\t/x\n', '/{a}^b`c|d', '/?', '/#', '/a;b=c,d', '/%00%ff',
  '/\u0000\u001f\u007f', '/😀?😀#😀', '//double//slash', '/a\u00a0b', '/?a=1&b=2&c=%20+'];
for (const scheme of ['http://', 'foo://', 'file://', 'ws://']) {
  for (const userinfo of userinfos) emit('corpus', scheme + userinfo + 'host.test/', null);
  for (const port of ports) emit('corpus', scheme + 'host.test' + port + '/x', null);
  for (const path of paths) emit('corpus', scheme + 'host.test' + path, null);
}
for (const port of ports) {
  emit('corpus', 'http://[::1]' + port, null);
  emit('corpus', 'http://u:p@' + port + '/', null);
  emit('corpus', 'ftp://h.test' + port.replace('80', '21'), null);
}
for (const path of paths) {
  emit('corpus', 'sc:' + path, null);
  emit('corpus', 'sc:/' + path, null);
  emit('corpus', 'data:text/plain,' + path, null);
  emit('corpus', 'file:' + path, null);
  emit('corpus', 'file:///' + path, null);
}

const bases = [
  'http://ex.com/a/b?c#d', 'https://u:p@h.test:8443/x/y/', 'file:///C:/x/y', 'file://host/share/d',
  'file:///', 'foo://h/p/q', 'foo:/p/q', 'foo:///p', 'sc:opaque?q', 'about:blank', 'blob:null/x',
  'http://[::1]:81/', 'ws://a.test', 'data:,x',
];
const references = [
  '', ' ', '/', 'x', '../y', '../../../z', '..', '.', './', '%2e%2e/a', '%2E', 'a/./b/../c', '?q',
  '??', '#f', '##', '//other/p', '///x', '////x', '\\\\other\\p', '\\x', '/\\x', 'http:x', 'http:/x',
  'http://', 'https:x', 'HTTP:x', 'file:x', 'file:/x', 'file:', 'file:?q', 'file:#f', 'file:..',
  'C:/w', 'C|/w', '/C|/w', 'c:', 'C|', '/c:', 'file:c:\\x', 'file://localhost/x', 'foo:x', 'foo:/x',
  'sc:x', ';x', ' \t x \n', 'a#b?c', '//', '//@', '//:@h', 'http://[::1]:8080/', 'ws:x', 'wss:',
  'blob:http://a.test/uuid', 'ä', '/ä?ä#ä', '\u0000x', 'x\u0000', ' \u0001http://a.test\u0002 ',
  'http://a.test\\b', '..\\..\\x', 'a:b', '1:x', '+:x', 'a+b-c.d:e', 'javascript:void(0)',
];
for (const base of bases) {
  for (const reference of references) emit('corpus', reference, base);
}

// What people type into an address bar, and what pages hand over.
const typed = [
  'shop.test', 'localhost:3000', 'http://shop.test/a b', 'https://user@shop.test', 'user@example.com',
  'example.com:8080/path?x=1', '  https://example.com  ', 'https://example.com/%', 'https://example.com/%4',
  'https://例え.jp/パス?クエリ#フラグ', 'HTTP://WWW.EXAMPLE.COM/', 'javascript:alert(1)', 'about:blank',
  'about:', 'data:text/html,<h1>x</h1>', 'blob:https://a.com/uuid', 'blob:foo', 'blob:file:///x',
  'blob:ftp://x/', 'blob:blob:https://a.com/', 'blob:https://a.com:443/x', 'blob:', 'blob:ws://a/',
  'view-source:https://a.test', 'http://a.b.c.d.e.f', 'https://1.1', 'https://999999999999',
  'http://0x100000000', 'mailto:someone@example.com', 'mailto:a b', 'tel:+1 555', 'file:C:/x',
  'file:///C:/Program Files/x', 'file://server/share', 'file:///home/u/a%20b.txt',
  'https://example.com/?q=a+b&c=d e', 'https://example.com#a#b', 'https://example.com?a?b',
  'http://example.com:/', 'https://:443', 'https://@example.com', 'https://:@example.com',
  'http://example.com./', 'http://ex ample.com', 'http://ex%20ample.com', 'http://ex\u00a0ample.com',
  '127.0.0.1:8080/x', '[::1]:5173', 'http://[::1]:5173', 'http://[::1%5]', 'weather', '1+1',
  'what is new', 'http://@/', 'http:///a', 'https:example.com', 'https:/example.com',
  'https:\\example.com', 'https://example.com\\path\\x', 'ws://example.com:80/', 'wss://x:443',
  'ftp://x:21/', 'ftp://x:80/', 'http://x:443/',
  'non-special:/.//', 'non-special:/..//', 'non-special:/a/..//b',
  'web+demo:/.//not-a-host/', 'sc://ñ.test/', 'sc://%/', 'sc://@/', 'sc://te st/', 'sc://[v1.x]/',
  'HTTP://EXAMPLE.COM:080/', 'http://example.com:00000/', 'https://EXAMPLE.COM:0443', '\u0000',
  '\u0020\u0009\u000a', 'http://a\u0627.com/', 'http://xn--abc-.com/',
  'http://a.\u0660\u0661/', 'http://\u0660.a/', 'http://1.\u05d0/', 'http://a/\ud83d\ude00', 'http://\ud800.com', 'http://a/\udfff', 'a\ud800b:c',
];
for (const text of typed) emit('corpus', text, null);
for (const text of ['http://h/x/.t/.', 'sc:/x/.t/./y', 'http://h/x/.t/..', 'wh:/..']) {
  emit('corpus', text, null);
}
for (const base of ['http://a/?', 'sc://h/?']) {
  emit('corpus', '', base);
  emit('corpus', '#f', base);
}

// Random sequences of URL-ish tokens, the same every run (a fixed seed).
let seed = 0x2545f491;
const random = () => {
  seed = (seed + 0x6d2b79f5) | 0;
  let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
  t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
};
const pick = (list) => list[Math.floor(random() * list.length)];
const tokens = [
  'http', 'https', 'file', 'ws', 'foo', 'sc', ':', ':', '/', '/', '//', '\\', '?', '#', '@', '.', '.',
  '..', '%', '%2e', '%2E', '%41', '%zz', '%00', '[', ']', '::', ':1', '1', '0x', '0', '255', '256',
  '08', 'a', 'B', 'ä', 'ß', '例', '💩', ' ', '\t', '\n', '|', 'C:', 'c|', 'localhost', 'xn--', '-',
  '\u200d', '\u0000', '\u001f', '\u007f', '\u00a0', '\u3002', '\uff0e', '\u0301', '=', '&', '+',
  "'", '"', '<', '>', '`', '{', '}', '^', '~', '!', '$', ';', ',', '*', '(', ')', 'ab', 'example',
  'com', 'user', 'pass', '80', '443', '65535', '65536', '1.2.3.4', 'ffff', '::ffff:', 'xn--nxa',
];
const randomBases = [null, null, null, 'http://ex.com/a/b?c#d', 'file:///C:/x/y', 'foo://h/p/q',
  'sc:opaque', 'file://host/share/d', 'https://u:p@h.test:8443/x/y/'];
for (let i = 0; i < 6000; i++) {
  const length = 1 + Math.floor(random() * 12);
  let input = '';
  for (let j = 0; j < length; j++) input += pick(tokens);
  if (random() < 0.4) input = pick(['http://', 'https://', 'file:', 'foo://', 'sc:', '//']) + input;
  emit('corpus', input, pick(randomBases));
}

// Extra inputs, one per file (a line feed separates input and base), such
// as a fuzzer's corpus: ZELO_URL_EXTRA_INPUTS=<directory>.
const extra = process.env.ZELO_URL_EXTRA_INPUTS;
if (extra) {
  for (const name of fs.readdirSync(extra).sort()) {
    const text = fs.readFileSync(`${extra}/${name}`).toString('utf8');
    const split = text.indexOf('\n');
    emit('corpus', text, null);
    if (split >= 0) {
      const base = text.slice(split + 1);
      if (nodeParse(base, null) !== null) emit('corpus', text.slice(0, split), base);
    }
  }
}
