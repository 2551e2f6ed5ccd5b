"""The page served over HTTP, with its home files, as a phone opens it."""
import contextlib
import http.server
import os
import threading

import settings


def home_files():
    """The files beside the page that a server of it hands out for a phone's home screen:
    its manifest, service worker and icons, named after it."""
    stem = os.path.splitext(os.path.basename(settings.PAGE))[0]
    return [stem + ".webmanifest", stem + "-sw.js", stem + "-192.png", stem + "-512.png"]


SERVED_TYPES = {".html": "text/html; charset=utf-8", ".webmanifest": "application/manifest+json",
                ".js": "text/javascript", ".png": "image/png"}


class Server:
    """What served() serves: files, each path's bytes and type; asked, the paths the
    browsers asked for; and refusing, which, set, refuses everything, as a server gone."""

    def __init__(self, files):
        self.files, self.asked, self.refusing = files, [], False


@contextlib.contextmanager
def served():
    """Serves the page and its home files, and nothing else, from 127.0.0.1 on a port of
    its own (an origin no browser has met) for the block's length, and yields its Server:
    settings.PAGE_URL is its address meanwhile, and settings.SERVED_PATHS what was asked."""
    files = {}
    for name in [os.path.basename(settings.PAGE)] + home_files():
        with open(os.path.join(os.path.dirname(settings.PAGE), name), "rb") as served_file:
            files["/" + name] = (served_file.read(), SERVED_TYPES[os.path.splitext(name)[1]])
    server = Server(files)

    class Page(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            server.asked.append(self.path)
            if server.refusing or self.path not in server.files:
                self.send_error(503 if server.refusing else 404)
                return
            body, kind = server.files[self.path]
            self.send_response(200)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    http_server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Page)
    thread = threading.Thread(target=http_server.serve_forever, daemon=True)
    thread.start()
    opened, opened_paths = settings.PAGE_URL, settings.SERVED_PATHS
    settings.PAGE_URL = f"http://127.0.0.1:{http_server.server_port}/{os.path.basename(settings.PAGE)}"
    settings.SERVED_PATHS = server.asked
    try:
        yield server
    finally:
        settings.PAGE_URL, settings.SERVED_PATHS = opened, opened_paths
        http_server.shutdown()
        http_server.server_close()
        thread.join(10)
