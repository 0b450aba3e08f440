# Quorvane's Word-to-RTF worker.
#
# Runs beside the program for as long as it lives: it starts one headless
# LibreOffice with a private profile, keeps it, and converts on request, so
# that only the first conversion pays LibreOffice's start. Requests arrive on
# standard input as JSON lines {"source": path, "target": path}; each gets one
# JSON line back, {"ok": true} or {"ok": false, "error": text}. When standard
# input closes (the program ended or crashed) LibreOffice is ended too.
#
# On the way, the header of the first page is moved to the top of the body:
# runs of paragraph marks in it are shortened by three passes of "two become
# one", then the body starts with a line holding one space, followed by the
# former header's content, then the former body.

import json
import os
import subprocess
import sys
import time

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.connection import NoConnectException
from com.sun.star.text.ControlCharacter import PARAGRAPH_BREAK


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


class Office:
    def __init__(self, soffice, profile):
        self.soffice = soffice
        self.profile = profile
        self.pipe = "quorvane_%d_%d" % (os.getuid(), os.getpid())
        self.process = None
        self.desktop = None
        self.context = None

    def start(self):
        os.makedirs(self.profile, exist_ok=True)
        self.process = subprocess.Popen(
            [self.soffice, "--headless", "--invisible", "--nologo", "--norestore",
             "--nodefault", "--nolockcheck",
             "-env:UserInstallation=" + uno.systemPathToFileUrl(self.profile),
             "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + 60
        while True:
            if self.process.poll() is not None:
                raise RuntimeError("LibreOffice s'est arrêté au démarrage (code %d)"
                                   % self.process.returncode)
            try:
                context = resolver.resolve(
                    "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe)
                break
            except NoConnectException:
                if time.monotonic() > deadline:
                    raise RuntimeError("LibreOffice ne répond pas")
                time.sleep(0.1)
        self.context = context
        self.desktop = context.ServiceManager.createInstanceWithContext(
            "com.sun.star.frame.Desktop", context)

    def alive(self):
        return self.process is not None and self.process.poll() is None

    def ensure(self):
        if not self.alive():
            self.stop()
            self.start()

    def stop(self):
        if self.desktop is not None:
            try:
                self.desktop.terminate()
            except Exception:
                pass
            self.desktop = None
            self.context = None
        if self.process is not None:
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            self.process = None


def shorten(runs_of_marks):
    # One pass of "two become one" over a run of n marks leaves ceil(n / 2).
    n = runs_of_marks
    for _ in range(3):
        n = (n + 1) // 2
    return n


def paragraphs_of(text):
    out = []
    enum = text.createEnumeration()
    while enum.hasMoreElements():
        out.append(enum.nextElement())
    return out


def is_empty(paragraph):
    return paragraph.supportsService("com.sun.star.text.Paragraph") and paragraph.getString() == ""


def shorten_mark_runs(text):
    # The mark of a paragraph follows the previous mark directly when the
    # paragraph is empty, so a run is a paragraph followed by empty ones, or
    # the empty paragraphs the text begins with.
    paragraphs = paragraphs_of(text)
    runs = []
    for i, p in enumerate(paragraphs):
        if i == 0 or not is_empty(p):
            runs.append([p])
        else:
            runs[-1].append(p)
    doomed = []
    for run in runs:
        doomed.extend(p for p in run[shorten(len(run)):] if is_empty(p))
    # From the end backwards, so that no paragraph still to be visited has
    # been merged away by an earlier deletion.
    for p in reversed(doomed):
        cursor = text.createTextCursorByRange(p.getStart())
        if not cursor.goRight(1, True):
            cursor.goLeft(1, True)  # the last paragraph: take the mark before it
        cursor.setString("")


def first_page_header(document):
    cursor = document.getText().createTextCursor()
    cursor.gotoStart(False)
    styles = document.getStyleFamilies().getByName("PageStyles")
    style = styles.getByName(cursor.PageStyleName)
    if not style.HeaderIsOn:
        return None
    try:
        if not style.FirstIsShared:
            return style.HeaderTextFirst
    except AttributeError:
        pass
    return style.HeaderText


def move_header_to_body(document):
    body = document.getText()
    start = body.createTextCursor()
    start.gotoStart(False)
    body.insertString(start, " ", False)
    body.insertControlCharacter(start, PARAGRAPH_BREAK, False)

    header = first_page_header(document)
    if header is None or header.getString() == "":
        return
    shorten_mark_runs(header)

    controller = document.getCurrentController()
    whole = header.createTextCursor()
    whole.gotoStart(False)
    whole.gotoEnd(True)
    controller.select(whole)
    content = controller.getTransferable()
    whole.setString("")
    # The header goes into an empty paragraph of its own, so that its last
    # line does not run into the first line of the letter.
    body.insertControlCharacter(start, PARAGRAPH_BREAK, False)
    at = body.createTextCursorByRange(start.getStart())
    at.goLeft(1, False)
    controller.select(at)
    controller.insertTransferable(content)


def convert(office, source, target):
    office.ensure()
    document = office.desktop.loadComponentFromURL(
        uno.systemPathToFileUrl(source), "_blank", 0,
        (prop("Hidden", True), prop("ReadOnly", False), prop("UpdateDocMode", 0)))
    if document is None:
        raise RuntimeError("LibreOffice ne peut pas ouvrir ce document")
    try:
        # LibreOffice opens almost anything, falling back to plain text for a
        # file it does not recognise: only a Word, OpenDocument or RTF reading
        # is a success.
        used = {p.Name: p.Value for p in document.getArgs()}.get("FilterName", "")
        if (not document.supportsService("com.sun.star.text.TextDocument")
                or not any(kind in used for kind in ("Word", "Rich Text", "Office Open XML",
                                                     "writer8", "OpenDocument"))):
            raise RuntimeError("ce fichier n'est pas un document Word lisible")
        move_header_to_body(document)
        document.storeToURL(uno.systemPathToFileUrl(target),
                            (prop("FilterName", "Rich Text Format"), prop("Overwrite", True)))
    finally:
        document.close(True)


def draw_picture(office, source, target, max_side):
    office.ensure()
    provider = office.context.ServiceManager.createInstanceWithContext(
        "com.sun.star.graphic.GraphicProvider", office.context)
    graphic = provider.queryGraphic((prop("URL", uno.systemPathToFileUrl(source)),))
    if graphic is None:
        raise RuntimeError("cette image ne peut pas être lue")
    # LibreOffice draws a metafile at the screen's resolution, at the size it
    # announces in hundredths of a millimetre: a hostile one may announce
    # metres, which is refused before anything is drawn.
    size = graphic.Size100thMM
    width, height = size.Width * 96.0 / 2540.0, size.Height * 96.0 / 2540.0
    if max(width, height) > max_side:
        raise RuntimeError("l'image annonce %d × %d points, trop pour être affichée"
                           % (width, height))
    provider.storeGraphic(graphic, (prop("URL", uno.systemPathToFileUrl(target)),
                                    prop("MimeType", "image/png")))


def handle(office, request):
    if "picture" in request:
        draw_picture(office, request["picture"], request["target"], int(request.get("maxSide", 2000)))
    else:
        convert(office, request["source"], request["target"])


def main():
    soffice, profile = sys.argv[1], sys.argv[2]
    office = Office(soffice, profile)
    try:
        office.start()
        print(json.dumps({"ready": True}), flush=True)
    except Exception as error:
        print(json.dumps({"ready": False, "error": str(error)}), flush=True)
        office.stop()
        return 1
    try:
        for line in sys.stdin:
            try:
                request = json.loads(line)
                handle(office, request)
                reply = {"ok": True}
            except Exception as error:
                message = getattr(error, "Message", "") or str(error) or type(error).__name__
                reply = {"ok": False, "error": message}
            print(json.dumps(reply), flush=True)
    finally:
        office.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
