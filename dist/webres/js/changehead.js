// The picture pages: the chosen picture is shown scaled to fit the stage, the user drags a square over it, and
// the client gets the square in stage pixels with the scale, so it cuts the same square out of the file.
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
        picture.addEventListener("load", function () {
            var fit = Math.min(stage.clientWidth / picture.naturalWidth, stage.clientHeight / picture.naturalHeight, 1);
            self.scaled = fit;
            picture.style.width = Math.round(picture.naturalWidth * fit) + "px";
            picture.style.height = Math.round(picture.naturalHeight * fit) + "px";
            var size = Math.round(Math.min(picture.naturalWidth, picture.naturalHeight, side) * fit);
            self.square = { x: 0, y: 0, size: Math.max(size, 1) };
            self.place();
            frame.style.display = "";
        });
        bridge.field("btnChoose").addEventListener("click", function () {
            var path = page ? page.btn_select_file() : null;
            if (path) {
                self.file = String(path);
                picture.src = bridge.fileUrl(self.file);
            }
        });
        var drag = null;
        frame.addEventListener("mousedown", function (e) { drag = { x: e.clientX, y: e.clientY, from: self.square }; });
        document.addEventListener("mouseup", function () { drag = null; });
        document.addEventListener("mousemove", function (e) {
            if (!drag)
                return;
            var maxX = Math.max(0, picture.clientWidth - self.square.size);
            var maxY = Math.max(0, picture.clientHeight - self.square.size);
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
