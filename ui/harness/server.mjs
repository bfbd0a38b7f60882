// A small static server for the built page, answering like the desktop shell's asset handler:
// unknown paths fall back to index.html, and pages carry the content security policy.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize, sep } from "node:path";

/** The policy the desktop shell sends with its pages (its img-src asset origin included). */
export const contentSecurityPolicy =
  "default-src 'self'; img-src 'self' asset: http://asset.localhost data:; style-src 'self' 'unsafe-inline'; script-src 'self'";

const contentTypes = {
  ".js": "text/javascript",
  ".css": "text/css",
  ".html": "text/html",
  ".json": "application/json",
  ".svg": "image/svg+xml",
  ".ico": "image/vnd.microsoft.icon",
  ".txt": "text/plain",
};

async function resolveAsset(root, urlPath) {
  let path = decodeURIComponent(urlPath);
  if (path.endsWith("/")) path = path.slice(0, -1);
  if (path.startsWith("/")) path = path.slice(1);
  if (path === "") path = "index.html";
  for (const candidate of [path, `${path}.html`, `${path}/index.html`, "index.html"]) {
    const full = normalize(join(root, candidate));
    if (!full.startsWith(root + sep) && full !== root) continue;
    try {
      return { path: candidate, body: await readFile(full) };
    } catch {
      // try the next fallback
    }
  }
  return undefined;
}

/** Serves `root` on 127.0.0.1 at a free port; resolves with { origin, close }. */
export async function startStaticServer(root) {
  const server = createServer(async (request, response) => {
    try {
      const url = new URL(request.url ?? "/", "http://127.0.0.1");
      const asset = await resolveAsset(root, url.pathname);
      if (!asset) {
        response.writeHead(404).end("asset not found");
        return;
      }
      const extension = extname(asset.path);
      const headers = { "Content-Type": contentTypes[extension] ?? "application/octet-stream", "Cache-Control": "no-store" };
      if (extension === ".html") headers["Content-Security-Policy"] = contentSecurityPolicy;
      response.writeHead(200, headers).end(asset.body);
    } catch (error) {
      response.writeHead(500).end(String(error));
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}
