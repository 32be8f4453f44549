#!/usr/bin/python3
"""Runs the player against a scripted game server that answers its version
request badly in one chosen way, and passes the player's output through.

    scripted_server.py MODE PLAYER [player arguments...]

MODE: malformed (a body that does not unpack), oversized (a length header
larger than any receive buffer), reset (half an answer, then a reset), close
(the connection closed without an answer), twice (the right answer twice,
and once more a little later). The answer is encoded here, independently of
the runtime's coder.
"""
import socket
import struct
import subprocess
import sys
import threading
import time


def pack(plain):
    """Zero-packing: per 8-byte group a bit-map of its non-zero bytes, then
    those bytes; a group without zeros as a run of one group (0xFF, 0)."""
    plain = plain + b"\0" * (-len(plain) % 8)
    out = bytearray()
    for i in range(0, len(plain), 8):
        group = plain[i:i + 8]
        if all(group):
            out += b"\xff\x00" + group
        else:
            out.append(sum(1 << k for k in range(8) if group[k]))
            out += bytes(b for b in group if b)
    return bytes(out)


def encode(fields):
    """A sproto struct of consecutive fields: ints inline, strings as data."""
    head = struct.pack("<H", len(fields))
    data = b""
    for value in fields:
        if isinstance(value, int):
            head += struct.pack("<H", (value + 1) * 2)
        else:
            raw = value.encode()
            head += struct.pack("<H", 0)
            data += struct.pack("<I", len(raw)) + raw
    return head + data


def frame(body):
    return struct.pack(">H", len(body)) + body


def version_reply(session):
    header = encode([104, session])
    message = encode(["1.0.0", "1.0.0", "http://127.0.0.1/update", 0, "http://127.0.0.1/store"])
    return frame(pack(header + message))


def read_exactly(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data


def serve(listener, mode):
    conn, _ = listener.accept()
    try:
        n = struct.unpack(">H", read_exactly(conn, 2))[0]
        read_exactly(conn, n)  # the version request, session 1
        reply = version_reply(1)
        if mode == "malformed":
            conn.sendall(b"\x00\x02\x03\x01")
        elif mode == "oversized":
            conn.sendall(b"\xff\xff\x01")
        elif mode == "reset":
            conn.sendall(reply[: len(reply) // 2])
            time.sleep(0.05)
            conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        elif mode == "close":
            pass
        elif mode == "twice":
            conn.sendall(reply + reply)
            time.sleep(0.2)
            conn.sendall(reply)
        if mode != "twice":
            conn.close()
            return
        while conn.recv(4096):
            pass
    except (EOFError, OSError):
        pass
    finally:
        conn.close()


def main():
    mode, player = sys.argv[1], sys.argv[2]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    port = listener.getsockname()[1]
    threading.Thread(target=serve, args=(listener, mode), daemon=True).start()
    result = subprocess.run([player] + sys.argv[3:] + ["--server", "127.0.0.1:%d" % port],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    sys.stdout.write(result.stdout.decode(errors="replace"))
    return result.returncode


if __name__ == "__main__":
    sys.exit(main())
