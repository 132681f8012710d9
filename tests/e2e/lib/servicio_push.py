#!/usr/bin/env python3
"""A push service for the end-to-end tests, on a loopback port.

It holds a browser's side of Web Push: a P-256 key pair and an
authentication secret for each endpoint /push/NAME. Each message POSTed
there is checked as a real push service and browser would check it, with an
implementation of its own (RFC 8291 and 8188 on the cryptography package):
the VAPID token (RFC 8292) must be signed by the server's key from
/api/push/key, for this origin, and expire within a day; the body is
decrypted and must be JSON. What arrived is written to the log, one JSON
line a message; an endpoint named gone... answers 410, as for a subscription the browser
dropped.

  servicio_push.py SERVER_BASE OUT_DIR NAME...

writes OUT_DIR/port, OUT_DIR/NAME.json (the subscription as a page would
send it) and appends to OUT_DIR/messages.jsonl.
"""
import base64
import json
import os
import sys
import time
import urllib.request
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from cryptography.exceptions import InvalidSignature
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.asymmetric.utils import encode_dss_signature
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.hkdf import HKDF


def b64u(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode()


def unb64u(text):
    return base64.urlsafe_b64decode(text + "=" * (-len(text) % 4))


def raw_point(public_key):
    return public_key.public_bytes(serialization.Encoding.X962, serialization.PublicFormat.UncompressedPoint)


def hkdf(salt, ikm, info, length):
    return HKDF(algorithm=hashes.SHA256(), length=length, salt=salt, info=info).derive(ikm)


class Browser:
    def __init__(self):
        self.key = ec.generate_private_key(ec.SECP256R1())
        self.auth = os.urandom(16)

    def decrypt(self, body):
        salt, rs, idlen = body[:16], int.from_bytes(body[16:20], "big"), body[20]
        if rs < 18 or idlen != 65:
            raise ValueError("bad aes128gcm header: rs %d idlen %d" % (rs, idlen))
        sender_point = body[21:21 + idlen]
        ciphertext = body[21 + idlen:]
        if len(ciphertext) > rs:
            raise ValueError("more than one record")
        sender = ec.EllipticCurvePublicKey.from_encoded_point(ec.SECP256R1(), sender_point)
        shared = self.key.exchange(ec.ECDH(), sender)
        own_point = raw_point(self.key.public_key())
        ikm = hkdf(self.auth, shared, b"WebPush: info\0" + own_point + sender_point, 32)
        cek = hkdf(salt, ikm, b"Content-Encoding: aes128gcm\0", 16)
        nonce = hkdf(salt, ikm, b"Content-Encoding: nonce\0", 12)
        padded = AESGCM(cek).decrypt(nonce, ciphertext, None)
        text = padded.rstrip(b"\0")
        if not text.endswith(b"\x02"):
            raise ValueError("the last record does not end with its delimiter")
        return text[:-1]


def check_vapid(header, server_key, origin):
    if not header.startswith("vapid "):
        raise ValueError("not a vapid Authorization: %r" % header[:20])
    parts = dict(p.strip().split("=", 1) for p in header[6:].split(","))
    if parts.get("k") != server_key:
        raise ValueError("k is not the server's public key")
    head, claims, signature = parts["t"].split(".")
    if json.loads(unb64u(head)).get("alg") != "ES256":
        raise ValueError("the token is not ES256")
    raw = unb64u(signature)
    if len(raw) != 64:
        raise ValueError("the signature is not r||s")
    public = ec.EllipticCurvePublicKey.from_encoded_point(ec.SECP256R1(), unb64u(server_key))
    der = encode_dss_signature(int.from_bytes(raw[:32], "big"), int.from_bytes(raw[32:], "big"))
    try:
        public.verify(der, (head + "." + claims).encode(), ec.ECDSA(hashes.SHA256()))
    except InvalidSignature:
        raise ValueError("the token's signature does not verify")
    c = json.loads(unb64u(claims))
    if c.get("aud") != origin:
        raise ValueError("aud %r is not %r" % (c.get("aud"), origin))
    left = c.get("exp", 0) - time.time()
    if not 0 < left <= 24 * 3600:
        raise ValueError("exp is %d s away, not within a day" % left)
    if not str(c.get("sub", "")).startswith(("mailto:", "https:")):
        raise ValueError("sub is not a contact")


def main():
    server, out, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    with urllib.request.urlopen(server + "/api/push/key") as answer:
        server_key = json.load(answer)["publicKey"]
    browsers = {name: Browser() for name in names}
    log = open(os.path.join(out, "messages.jsonl"), "a", buffering=1)

    class Handler(BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def answer(self, status, record):
            log.write(json.dumps(record, ensure_ascii=False) + "\n")
            self.send_response(status)
            self.send_header("Content-Length", "0")
            self.end_headers()

        def do_POST(self):
            name = self.path.rsplit("/", 1)[-1]
            body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
            record = {"name": name, "at": time.time()}
            browser = browsers.get(name)
            if browser is None:
                return self.answer(404, dict(record, error="no such subscription"))
            try:
                if self.headers.get("Content-Encoding") != "aes128gcm":
                    raise ValueError("Content-Encoding is %r" % self.headers.get("Content-Encoding"))
                ttl = self.headers.get("TTL", "")
                if not ttl.isdigit():
                    raise ValueError("no TTL")
                check_vapid(self.headers.get("Authorization", ""), server_key,
                            "http://127.0.0.1:%d" % self.server.server_port)
                record.update(ttl=int(ttl), payload=json.loads(browser.decrypt(body)))
            except Exception as e:  # what failed is the test's to report
                return self.answer(400, dict(record, error=str(e)))
            self.answer(410 if name.startswith("gone") else 201, record)

    httpd = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    port = httpd.server_port
    for name, browser in browsers.items():
        with open(os.path.join(out, name + ".json"), "w") as f:
            json.dump({"endpoint": "http://127.0.0.1:%d/push/%s" % (port, name),
                       "keys": {"p256dh": b64u(raw_point(browser.key.public_key())), "auth": b64u(browser.auth)}}, f)
    with open(os.path.join(out, "port.tmp"), "w") as f:
        f.write(str(port))
    os.rename(os.path.join(out, "port.tmp"), os.path.join(out, "port"))
    httpd.serve_forever()


if __name__ == "__main__":
    main()
