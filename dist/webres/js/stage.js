// The web stage page. The client's "StageInit" hands over the group's chat and tip lines through its signal
// on_recv_msg (type 0 a message, type 1 a tip line, each percent-encoded compact JSON) and takes the page's
// messages through send_msg. Names, times and tips go in as text; a message body comes as the markup the
// client's chat sanitiser made of it and is shown as that markup. Nothing is ever evaluated.
var stagePage = {
    list: null,
    follower: null,
    palette: ["#425354", "#DE5B21", "#F9A80B", "#F41D0C", "#FF0099", "#CB0CF4", "#0065FE", "#017F9F", "#09970C"],

    stage: function () {
        return bridge.object("StageInit");
    },

    // Keeps the newest line in view when the reader was at the bottom.
    push: function (line) {
        var atEnd = stagePage.follower.atEnd();
        stagePage.list.appendChild(line);
        stagePage.follower.place(atEnd);
        return line;
    },

    tip: function (t) {
        var line = document.createElement("div");
        line.className = "tip";
        bridge.setText(line, t.content);
        line.style.color = bridge.colour(t.rgbvalue, "#6d9495");
        return stagePage.push(line);
    },

    message: function (m) {
        var parts = bridge.chatLine(m.sendusername, bridge.clock());
        var body = parts.body;
        body.innerHTML = typeof m.content === "string" ? m.content : "";
        var index = bridge.number(m.fontcolor, 0);
        // The stage's own dark ground: the palette's darkest entry would not read, so it stays the page's.
        if (index > 0 && index < 9)
            body.style.color = stagePage.palette[index];
        bridge.fontStyle(body, m.fontstyle);
        return stagePage.push(parts.line);
    },

    received: function (type, content) {
        var line = bridge.decode(content);
        if (!line || typeof line !== "object" || !stagePage.list)
            return;
        if (String(type) === "1")
            stagePage.tip(line);
        else
            stagePage.message(line);
    },

    // The send box takes no more than a line sends (its maxlength, in UTF-16 units as the client counts them),
    // whatever the browser's own limit counts: what was just put in is cut back before the caret, so nothing
    // the box shows is cut off when it is sent. A pair of surrogates goes whole.
    bound: function (input) {
        var excess = input.value.length - input.maxLength;
        if (input.maxLength <= 0 || excess <= 0)
            return;
        var caret = input.selectionEnd;
        var start = Math.max(0, caret - excess);
        var unit = input.value.charCodeAt(start);
        if (start > 0 && unit >= 0xDC00 && unit <= 0xDFFF)
            --start;
        input.value = input.value.slice(0, start) + input.value.slice(caret);
        input.setSelectionRange(start, start);
    },

    send: function () {
        var stage = stagePage.stage();
        var input = document.getElementById("sendtext");
        var text = String(input.value);
        if (!stage || text.replace(/\s+/g, "").length === 0)
            return;
        // A line the client held back (too soon after the one before, or refused) stays for the next Return.
        if (stage.send_msg(encodeURIComponent(JSON.stringify({ fontsize: 12, fontcolor: 0, fontstyle: 0,
                fontname: "", msgtype: 0, content: text }))))
            input.value = "";
    }
};

bridge.ready(function () {
    stagePage.list = document.getElementById("messages");
    stagePage.follower = bridge.endFollower(stagePage.list);
    var stage = stagePage.stage();
    if (stage)
        stage.on_recv_msg.connect(stagePage.received);
    document.getElementById("sendbutton").addEventListener("click", stagePage.send);
    // After a click on the button the keyboard is back in the send box, whatever became of the line.
    var focusBox = function () {
        document.getElementById("sendtext").focus();
    };
    bridge.keysStayWithBox(document.getElementById("sendarea"), focusBox);
    bridge.keysBackAfterClick(stagePage.list, focusBox);
    document.getElementById("sendtext").addEventListener("input", function (event) {
        stagePage.bound(event.target);
    });
    document.getElementById("sendtext").addEventListener("keydown", function (event) {
        if (event.keyCode === 13) {
            event.preventDefault();
            stagePage.send();
        }
    });
});
