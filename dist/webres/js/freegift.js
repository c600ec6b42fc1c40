// The free flowers of the chat pages: how many the user holds, the wait until the next one, and giving one to
// the user who holds the microphone (a flower someone received is a line of the chat, js/chat.js's). The page
// object "freegift" is the client's side; every value from it goes in as text. The script's own object has a name
// of its own: one declared as "freegift" would take the page object's place, and the flowers would never reach the
// client.
var freeFlowers = {
    giftId: 1,

    object: function () {
        return bridge.object("freegift");
    },

    showCount: function (count) {
        var counter = document.getElementById("flowers");
        if (counter)
            bridge.setText(counter, bridge.number(count, 0));
    },

    showWait: function (seconds) {
        var wait = document.getElementById("flowerwait");
        var left = bridge.number(seconds, 0);
        if (wait)
            bridge.setText(wait, left > 0 ? left + "s" : "");
    },

    // Result codes of giving, as the engine answers.
    resultText: function (code) {
        switch (String(code)) {
        case "0": return "";
        case "67108897": return "This gift does not exist.";
        case "67108898": return "You have no flowers left to give.";
        case "67108899": return "Nobody holds the microphone.";
        default: return "The flower could not be given.";
        }
    },

    give: function () {
        var logic = freeFlowers.object();
        if (logic)
            logic.sendFlowerNums(freeFlowers.giftId, 1);
    }
};

function flowerNumsChanged(giftId, count, seconds) {
    freeFlowers.giftId = bridge.number(giftId, 1);
    freeFlowers.showCount(count);
    freeFlowers.showWait(seconds);
}

function sendFlowerResultNotice(code) {
    var bar = document.getElementById("flowerbar");
    if (bar)
        bar.title = freeFlowers.resultText(code);
}

function remaintimechange(seconds) {
    freeFlowers.showWait(seconds);
}

bridge.ready(function () {
    var bar = document.getElementById("flowerbar");
    if (bar) {
        bar.style.cursor = "pointer";
        bar.onclick = freeFlowers.give;
    }
    var logic = freeFlowers.object();
    if (logic) {
        freeFlowers.showCount(logic.getGiftNums(freeFlowers.giftId));
        freeFlowers.showWait(logic.getremaintime());
    }
});
