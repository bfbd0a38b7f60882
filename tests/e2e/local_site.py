"""A local web site for the end-to-end tests: pages on 127.0.0.1 at a free
port, started and stopped by the test. Every page reports, by requests the
server records, its width in CSS pixels (which the page zoom divides) and
every key it receives; pages name an icon that the server serves. A page
paints the colour the site was given for its name (green otherwise), so a
screenshot tells which page a tab shows."""

import http.server
import struct
import threading
import urllib.parse
import zlib

PNG = bytes.fromhex(
    "89504e470d0a1a0a0000000d4948445200000001000000010806000000"
    "1f15c4890000000d49444154789c6360f8cf000000030101009b3d8e9f0000000049454e44ae426082")



def solid_png(colour, size=16):
    """A square PNG of one colour ("#rrggbb"), so a screenshot can find it."""
    pixel = bytes(int(colour[i:i + 2], 16) for i in (1, 3, 5))
    raw = b"".join(b"\x00" + pixel * size for _ in range(size))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>{title}</title>
<link rel="icon" href="/icon-{name}.png"></head>
<body style="margin:0;background:{colour};height:100vh"><p>{title}</p>
<script>
function report(kind, value) {{
  fetch('/report?page={name}&' + kind + '=' + encodeURIComponent(value)).catch(() => {{}});
}}
setInterval(() => report('width', window.innerWidth), 300);
document.addEventListener('keydown', (e) => report('key', (e.ctrlKey ? 'ctrl+' : '') + e.key));
</script></body></html>
"""


class LocalSite:
    """`colours` paints pages by name; `icon_colours` gives a page's icon a
    solid colour of its own (others get a 1-pixel icon)."""

    def __init__(self, colours=None, icon_colours=None):
        colours = dict(colours or {})
        icons = {name: solid_png(colour) for name, colour in (icon_colours or {}).items()}
        self.lock = threading.Lock()
        self.requests = []  # (path, headers)
        site = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                with site.lock:
                    site.requests.append((self.path, dict(self.headers)))
                parsed = urllib.parse.urlparse(self.path)
                if parsed.path.startswith("/page-") and parsed.path.endswith(".html"):
                    name = parsed.path[len("/page-"):-len(".html")]
                    self.answer(200, "text/html; charset=utf-8",
                                PAGE.format(name=name, title="Page " + name.upper(),
                                            colour=colours.get(name, "#3a7")).encode())
                elif parsed.path.startswith("/icon-"):
                    name = parsed.path[len("/icon-"):].removesuffix(".png")
                    self.answer(200, "image/png", icons.get(name, PNG))
                elif parsed.path == "/report":
                    self.answer(204, "text/plain", b"")
                else:
                    self.answer(404, "text/plain", b"not here")

            def answer(self, status, content_type, body):
                self.send_response(status)
                self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                if body:
                    self.wfile.write(body)

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.origin = f"http://127.0.0.1:{self.server.server_address[1]}"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path):
        return self.origin + path

    def stop(self):
        self.server.shutdown()
        self.server.server_close()

    def paths(self):
        with self.lock:
            return [path for path, _ in self.requests]

    def reports(self, page, kind):
        """The values a page reported of one kind, in order."""
        values = []
        with self.lock:
            requests = list(self.requests)
        for path, _ in requests:
            parsed = urllib.parse.urlparse(path)
            if parsed.path != "/report":
                continue
            query = urllib.parse.parse_qs(parsed.query)
            if query.get("page") == [page] and kind in query:
                values.append(query[kind][0])
        return values

    def icon_fetches(self, name):
        """Requests for a page's icon that came from the browser's own
        favicon download (no engine User-Agent)."""
        with self.lock:
            requests = list(self.requests)
        return [path for path, headers in requests
                if path == f"/icon-{name}.png" and "Mozilla" not in headers.get("User-Agent", "")]
