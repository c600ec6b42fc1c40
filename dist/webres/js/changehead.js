// The picture pages: the chosen picture is shown scaled to fit the stage, the user drags a square over it, and
// the client gets the square in stage pixels with the scale, so it cuts the same square out of the file: a square
// of the picture's side in the stage is that side divided by the scale in the file.
var changehead = {
    file: "",
    // The chosen file whose copy the client is reading, and the copy on its way into the canvas.
    pending: "",
    next: null,
    read: function () {},
    showCurrent: function () {},
    scaled: 1,
    square: { x: 0, y: 0, size: 0 },

    start: function (side) {
        var page = bridge.object("changeimage");
        var stage = bridge.field("stage");
        var picture = bridge.field("picture");
        var frame = bridge.field("frame");
        var self = this;

        // The picture in use; without one (or one that does not load) the hall's picture of its kind. The client
        // hands over its copy later (on_current_picture) when it is still being made.
        var shown = bridge.field("current");
        var fallback = side === 100 ? "images/hall/zoneiconbig.png"
            : (page && bridge.number(page.get_img_type(), 1) === 0 ? "images/hall/female.png" : "images/hall/pic.png");
        this.showCurrent = function (path) {
            var url = path ? bridge.fileUrl(path) : "";
            shown.onerror = function () { shown.onerror = null; shown.src = fallback; };
            shown.src = url || fallback;
        };
        this.showCurrent(page ? String(page.getimagepath() || "") : "");
        // The client reads the chosen file off its GUI thread and hands over a small copy with the file's own
        // size (on_picture_read): the page never decodes the file itself, which could hold the window for as
        // long as a large photo takes. A busy mark shows until the copy is drawn; it is drawn once, scaled to the
        // stage, into a canvas, so moving the square never redraws the picture. Until then the page keeps the
        // picture it showed, and keeps it when the file is refused.
        var shownPicture = bridge.field("scaledPicture");
        picture.addEventListener("load", function () {
            var next = self.next;
            if (!next)
                return;
            self.next = null;
            var fit = Math.min(stage.clientWidth / next.width, stage.clientHeight / next.height, 1);
            var width = Math.max(1, Math.round(next.width * fit));
            var height = Math.max(1, Math.round(next.height * fit));
            shownPicture.width = width;
            shownPicture.height = height;
            shownPicture.getContext("2d").drawImage(picture, 0, 0, width, height);
            shownPicture.style.display = "";
            // The scale the client divides by: stage pixels to the file's own pixels.
            self.scaled = width / next.width;
            self.file = next.file;
            // The square is in stage pixels: the picture's side, but not larger than the view of the picture.
            var size = Math.min(side, width, height);
            self.square = { x: Math.floor((width - size) / 2), y: Math.floor((height - size) / 2), size: size };
            self.place();
            frame.style.display = "";
            picture.removeAttribute("src");
            self.busy(false);
        });
        picture.addEventListener("error", function () {
            // A copy that cannot be shown is not offered to save, and neither is the picture shown before it: the
            // client takes a save only of the picture it read last, so the page goes back to no choice.
            self.next = null;
            self.file = "";
            shownPicture.style.display = "none";
            frame.style.display = "none";
            self.busy(false);
        });
        this.read = function (file, url, width, height) {
            if (file !== self.pending)
                return;
            self.pending = "";
            if (!url || !(width > 0) || !(height > 0)) {
                self.busy(false);
                return;
            }
            self.next = { file: file, width: width, height: height };
            picture.src = url;
        };
        bridge.field("btnChoose").addEventListener("click", function () {
            var path = page ? page.btn_select_file() : null;
            if (path) {
                self.pending = String(path);
                self.busy(true);
            }
        });
        var drag = null;
        frame.addEventListener("mousedown", function (e) { drag = { x: e.clientX, y: e.clientY, from: self.square }; });
        document.addEventListener("mouseup", function () { drag = null; });
        document.addEventListener("mousemove", function (e) {
            if (!drag)
                return;
            var maxX = Math.max(0, shownPicture.width - self.square.size);
            var maxY = Math.max(0, shownPicture.height - self.square.size);
            self.square.x = Math.max(0, Math.min(maxX, drag.from.x + e.clientX - drag.x));
            self.square.y = Math.max(0, Math.min(maxY, drag.from.y + e.clientY - drag.y));
            self.place();
        });
        bridge.field("btnOk").addEventListener("click", function () {
            if (!page)
                return;
            var s = self.square;
            page.btn_ok_click(self.file ? 1 : 0, self.file, s.x, s.y, s.size, s.size, self.scaled);
        });
        bridge.field("btnCancel").addEventListener("click", function () { if (page) page.btn_cancel_click(); });
    },

    // While a chosen picture is read, Save is unavailable: it would store the picture shown before, not the one
    // the user chose last.
    busy: function (on) {
        bridge.field("busy").className = on ? "on" : "";
        bridge.field("btnOk").disabled = on;
    },

    place: function () {
        var frame = bridge.field("frame");
        frame.style.left = this.square.x + "px";
        frame.style.top = this.square.y + "px";
        frame.style.width = this.square.size + "px";
        frame.style.height = this.square.size + "px";
    }
};

// Called by the client with a chosen file's small copy (a data address) and the file's own size; an empty address
// when the file could not be read. The client hands every argument over as text.
function on_picture_read(file, url, width, height) {
    changehead.read(String(file), String(url || ""), Number(width), Number(height));
}

// Called by the client with its copy of the picture in use once it is made; "" for the default picture.
function on_current_picture(path) {
    changehead.showCurrent(String(path || ""));
}

// Called by the client while an upload runs ("1") and when its answer came ("0").
function on_show_loading(flag) {
    bridge.loading(flag);
}
