// The chat pages' side of the room: the lines the client hands over (percent-encoded compact JSON) and the
// free-flower counters. Every text from the client goes in as text, never as markup.
var chatPage = {
    list: null,

    // Only a "#rrggbb" colour is taken from a line.
    colour: function (value, fallback) {
        return (typeof value === "string" && /^#[0-9a-fA-F]{6}$/.test(value)) ? value : fallback;
    },

    decode: function (content) {
        try {
            return JSON.parse(decodeURIComponent(String(content)));
        } catch (e) {
            return null;
        }
    },

    append: function (className, text, colour) {
        var line = document.createElement("div");
        line.className = className;
        bridge.setText(line, text);
        if (colour)
            line.style.color = colour;
        chatPage.list.appendChild(line);
        chatPage.list.scrollTop = chatPage.list.scrollHeight;
        return line;
    }
};

// type 0: a chat message; type 1: a tip line {"iconindex", "rgbvalue", "content"}.
function on_recv_msg(type, content) {
    var message = chatPage.decode(content);
    if (!message || typeof message !== "object" || !chatPage.list)
        return;
    if (String(type) === "1") {
        chatPage.append("tip", message.content, chatPage.colour(message.rgbvalue, "#6d9495"));
        return;
    }
    var text = (message.sendusername ? String(message.sendusername) + ": " : "") + String(message.content || "");
    chatPage.append("message", text, null);
}

function flowerNumsChanged(giftId, count, seconds) {
    var counter = document.getElementById("flowers");
    if (counter)
        bridge.setText(counter, bridge.number(count, 0));
}

function sendFlowerResultNotice(code) {
}

function anchorRecvFlowerNumsChanged(info) {
    var gift = chatPage.decode(info);
    if (!gift || typeof gift !== "object" || !chatPage.list)
        return;
    chatPage.append("gift", String(gift.username || "") + " " + String(gift.text || "") + " x"
        + bridge.number(gift.giftnum, 0), "#de5b21");
}

function remaintimechange(seconds) {
    var wait = document.getElementById("flowerwait");
    if (wait)
        bridge.setText(wait, bridge.number(seconds, 0) > 0 ? bridge.number(seconds, 0) + "s" : "");
}

bridge.ready(function () {
    chatPage.list = document.getElementById("messages");
});
