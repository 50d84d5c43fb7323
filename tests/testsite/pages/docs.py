"""The generated documentation site below docs/ (../docsite.py), of as many
page pairs as --docs-pages asks; with --docs-busy K, the first request for
the Korean edition of every K-th page is answered 503 or 429 with a
Retry-After of one second, once."""

import os
import sys
import threading

from server import DOCS, Page

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import docsite  # noqa: E402

_busy_lock = threading.Lock()
_answered_busy = set()


def _busy(request, number):
    """The one 503 or 429 of a page of --docs-busy, or None."""
    if not DOCS.busy_every or number % DOCS.busy_every or request.locale != "ko-kr" or request.method != "GET":
        return None
    with _busy_lock:
        if number in _answered_busy:
            return None
        _answered_busy.add(number)
    status = 503 if number // DOCS.busy_every % 2 == 0 else 429
    return Page(status, "<!DOCTYPE html><title>busy</title><p>busy</p>", headers={"Retry-After": "1"})


def route(request):
    if not request.rest.startswith("docs/"):
        return None
    if request.rest == "docs/":
        return Page(200, docsite.index(request.locale, DOCS.pages))
    if request.rest.startswith("docs/images/figure-") and request.rest.endswith(".svg"):
        digits = request.rest[len("docs/images/figure-"):-len(".svg")]
        if digits.isdigit() and int(digits) < docsite.IMAGES:
            return Page(200, docsite.image(int(digits)), content_type="image/svg+xml")
        return None
    number = docsite.number_of(request.rest, DOCS.pages)
    if number is None:
        return None
    if (busy := _busy(request, number)) is not None:
        return busy
    return Page(200, docsite.page(request.locale, number, DOCS.pages))
