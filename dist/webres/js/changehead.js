// The picture pages: the chosen picture is shown scaled to fit the stage, the user drags a square over it, and
// the client gets the square in stage pixels with the scale, so it cuts the same square out of the file: a square
// of the picture's side in the stage is that side divided by the scale in the file.
var changehead = {
    file: "",
    scaled: 1,
    square: { x: 0, y: 0, size: 0 },

    start: function (side) {
        var page = bridge.object("changeimage");
        var stage = bridge.field("stage");
        var picture = bridge.field("picture");
        var frame = bridge.field("frame");
        var self = this;

        // The picture in use; without one (or one that does not load) the hall's picture of its kind.
        var shown = bridge.field("current");
        var fallback = side === 100 ? "images/hall/zoneiconbig.png"
            : (page && bridge.number(page.get_img_type(), 1) === 0 ? "images/hall/female.png" : "images/hall/pic.png");
        var current = page ? page.getimagepath() : "";
        shown.onerror = function () { shown.onerror = null; shown.src = fallback; };
        shown.src = current ? bridge.fileUrl(current) : fallback;
        // A large photo takes a while to decode: a busy mark shows until it is drawn. It is drawn once, scaled
        // to the stage, into a canvas, so moving the square never redraws the full-size picture.
        var shownPicture = bridge.field("scaledPicture");
        picture.addEventListener("load", function () {
            var fit = Math.min(stage.clientWidth / picture.naturalWidth, stage.clientHeight / picture.naturalHeight, 1);
            var width = Math.max(1, Math.round(picture.naturalWidth * fit));
            var height = Math.max(1, Math.round(picture.naturalHeight * fit));
            shownPicture.width = width;
            shownPicture.height = height;
            shownPicture.getContext("2d").drawImage(picture, 0, 0, width, height);
            shownPicture.style.display = "";
            // The scale the client divides by is the one the canvas was drawn with.
            self.scaled = width / picture.naturalWidth;
            // The square is in stage pixels: the picture's side, but not larger than the view of the picture.
            var size = Math.min(side, width, height);
            self.square = { x: Math.floor((width - size) / 2), y: Math.floor((height - size) / 2), size: size };
            self.place();
            frame.style.display = "";
            picture.removeAttribute("src");
            self.busy(false);
        });
        picture.addEventListener("error", function () {
            // A file that cannot be shown is not offered to save.
            self.file = "";
            self.busy(false);
        });
        bridge.field("btnChoose").addEventListener("click", function () {
            var path = page ? page.btn_select_file() : null;
            if (path) {
                self.file = String(path);
                frame.style.display = "none";
                shownPicture.style.display = "none";
                self.busy(true);
                picture.src = bridge.fileUrl(self.file);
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

    busy: function (on) {
        bridge.field("busy").className = on ? "on" : "";
    },

    place: function () {
        var frame = bridge.field("frame");
        frame.style.left = this.square.x + "px";
        frame.style.top = this.square.y + "px";
        frame.style.width = this.square.size + "px";
        frame.style.height = this.square.size + "px";
    }
};

// Called by the client while an upload runs ("1") and when its answer came ("0").
function on_show_loading(flag) {
    bridge.loading(flag);
}
