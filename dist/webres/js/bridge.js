// Shared helpers of the client's pages: reaching the page objects the client adds to the window and putting
// texts into the document. Every text that comes from the client goes in as text, never as markup.
var bridge = {
    // The page object the client added under the name, or null (for instance when the page is opened
    // outside the client).
    object: function (name) {
        var found = window[name];
        return (found === undefined || found === null) ? null : found;
    },

    // Runs the function once the document has been parsed.
    ready: function (fn) {
        if (document.readyState !== "loading")
            fn();
        else
            document.addEventListener("DOMContentLoaded", fn);
    },

    // Puts the text into the element as plain text; null and undefined give an empty element.
    setText: function (element, text) {
        element.textContent = (text === undefined || text === null) ? "" : String(text);
    },

    // The value as a number, or the fallback when it is not one.
    number: function (value, fallback) {
        var n = Number(value);
        return isNaN(n) ? fallback : n;
    },

    // A percent-encoded JSON text from the client as its value; null when it is not one.
    decode: function (content) {
        try {
            return JSON.parse(decodeURIComponent(String(content)));
        } catch (e) {
            return null;
        }
    },

    // Only a "#rrggbb" colour is taken from the client's data; anything else gives the fallback.
    colour: function (value, fallback) {
        return (typeof value === "string" && /^#[0-9a-fA-F]{6}$/.test(value)) ? value : fallback;
    },

    // A chat font style's bits on the element: 1 bold, 2 italic, 4 underline.
    fontStyle: function (element, style) {
        var bits = bridge.number(style, 0);
        if (bits & 1)
            element.style.fontWeight = "bold";
        if (bits & 2)
            element.style.fontStyle = "italic";
        if (bits & 4)
            element.style.textDecoration = "underline";
    },

    // The local time of day as "hh:mm:ss".
    clock: function () {
        var two = function (n) {
            return (n < 10 ? "0" : "") + n;
        };
        var d = new Date();
        return two(d.getHours()) + ":" + two(d.getMinutes()) + ":" + two(d.getSeconds());
    }
};

// A chat message's line ("message"): its head with the sender's name and the time, both as text, and its empty
// body ("body"), which the page fills. Gives { line, body }.
bridge.chatLine = function (name, time) {
    var line = document.createElement("div");
    line.className = "message";
    var head = document.createElement("div");
    head.className = "head";
    var sender = document.createElement("span");
    sender.className = "name";
    bridge.setText(sender, name);
    var stamp = document.createElement("span");
    stamp.className = "time";
    bridge.setText(stamp, time);
    head.appendChild(sender);
    head.appendChild(stamp);
    var body = document.createElement("div");
    body.className = "body";
    line.appendChild(head);
    line.appendChild(body);
    return { line: line, body: body };
};

// Helpers of the dialog pages' forms.
bridge.field = function (id) {
    return document.getElementById(id);
};
// The checked state of a check box as 1 or 0.
bridge.checked = function (id) {
    var box = document.getElementById(id);
    return box && box.checked ? 1 : 0;
};
// A dialog page waits for the engine's answer to what its OK sent: its OK and Apply take no press meanwhile,
// and the fields keep what was typed. true while waiting, false once the answer came.
bridge.saving = function (busy) {
    ["btnOk", "btnApply"].forEach(function (id) {
        var button = document.getElementById(id);
        if (button)
            button.disabled = !!busy;
    });
};
// The loading veil of a dialog page: "1" shows it, anything else hides it.
bridge.loading = function (flag) {
    var veil = document.getElementById("loading");
    if (veil)
        veil.className = String(flag) === "1" ? "on" : "";
};
// The file URL of a local path, for a picture's src or a style's url(): each part of the path is percent-encoded
// as UTF-8, so that a name holding a backslash, a line break, "%", "#", "?", a blank or any other character still names
// the file instead of changing or cutting the address short. A path that does not start with "/" stays relative
// (to the page's folder). "" for an empty path, or one that is no text of whole characters.
bridge.fileUrl = function (path) {
    var text = (path === undefined || path === null) ? "" : String(path);
    var parts = text.split("/").filter(function (part) { return part !== ""; });
    if (parts.length === 0)
        return "";
    try {
        parts = parts.map(encodeURIComponent);
    } catch (e) {
        return "";
    }
    return (text.charAt(0) === "/" ? "file:///" : "") + parts.join("/");
};
// A short confirmation in the element that goes away by itself after a few seconds, unless another text took
// its place meanwhile.
bridge.briefly = function (element, text) {
    bridge.setText(element, text);
    setTimeout(function () {
        if (element.textContent === text)
            bridge.setText(element, "");
    }, 4000);
};
// A link that may leave the client: only http and https addresses.
bridge.isWebAddress = function (text) {
    return /^https?:\/\//i.test(String(text || ""));
};
// Shows the link with the id for a signed-in web address; false, and the link stays hidden, for anything but an
// http or https address.
bridge.showWebLink = function (id, address) {
    if (!bridge.isWebAddress(address))
        return false;
    var link = document.getElementById(id);
    link.setAttribute("href", address);
    link.style.display = "";
    return true;
};
// The page's font size of a stored chat font height (the page's size plus 3), within what a line may use; a
// height that gives no size reads as the font bar's 12.
bridge.pageFontSize = function (height) {
    var size = bridge.number(height, 15) - 3;
    return Math.max(9, Math.min(28, size > 0 ? size : 12));
};
// Shows the font on a chat page's font bar: the size box's value, the pressed style buttons and the colour.
bridge.showFont = function (font, palette) {
    var size = document.getElementById("font_size");
    if (size)
        size.value = String(font.size);
    document.getElementById("font_bold").className = font.bold ? "on" : "";
    document.getElementById("font_italic").className = font.italic ? "on" : "";
    document.getElementById("font_underline").className = font.underline ? "on" : "";
    document.getElementById("font_color").style.background = palette[font.color] || palette[0];
};
// Wires a chat page's font bar ("font_size", "font_bold", "font_italic", "font_underline", "font_color") to the
// page's setFont(kind, value); font() gives the font the page holds now, defaultSize a size that does not read.
bridge.bindFontBar = function (font, setFont, defaultSize) {
    document.getElementById("font_bold").addEventListener("click", function () {
        setFont(2, font().bold ? 0 : 1);
    });
    document.getElementById("font_italic").addEventListener("click", function () {
        setFont(3, font().italic ? 0 : 1);
    });
    document.getElementById("font_underline").addEventListener("click", function () {
        setFont(4, font().underline ? 0 : 1);
    });
    document.getElementById("font_color").addEventListener("click", function () {
        setFont(1, (font().color + 1) % 9);
    });
    var size = document.getElementById("font_size");
    size.addEventListener("change", function (event) {
        setFont(0, bridge.number(event.target.value, defaultSize));
    });
    bridge.sizeList(size);
};
// The size box's list, drawn by the page above the box with the size in use marked: the browser's own list
// covers the box and hides that size. Picking a size changes the box as the user's choice would.
bridge.sizeList = function (select) {
    var list = document.createElement("div");
    list.className = "sizelist";
    var close = function () {
        list.style.display = "none";
        document.removeEventListener("mousedown", outside, true);
    };
    var outside = function (event) {
        if (!list.contains(event.target) && event.target !== select)
            close();
    };
    list.addEventListener("click", function (event) {
        var value = event.target.getAttribute("data-size");
        if (value === null)
            return;
        close();
        if (select.value === value)
            return;
        select.value = value;
        var change = document.createEvent("HTMLEvents");
        change.initEvent("change", true, false);
        select.dispatchEvent(change);
    });
    select.parentNode.appendChild(list);
    select.addEventListener("mousedown", function (event) {
        event.preventDefault();
        if (list.style.display === "block" || select.disabled) {
            close();
            return;
        }
        while (list.firstChild)
            list.removeChild(list.firstChild);
        for (var i = 0; i < select.options.length; ++i) {
            var item = document.createElement("div");
            item.setAttribute("data-size", select.options[i].value);
            item.className = select.options[i].value === select.value ? "on" : "";
            bridge.setText(item, select.options[i].text);
            list.appendChild(item);
        }
        list.style.left = select.offsetLeft + "px";
        list.style.display = "block";
        list.style.top = (select.offsetTop - list.offsetHeight - 2) + "px";
        document.addEventListener("mousedown", outside, true);
    });
};

// Keeps the newest line of a list in view while the reader is at its end, and leaves a reader who scrolled up
// where he reads. Whether he is at the end is measured only when the view moved since the list last placed it:
// a change of the view's size (a pane above hidden and shown again, the window resized) leaves scrollTop where it
// was, which measures as scrolled up although the reader did nothing. The end stays in view through a resize.
bridge.endFollower = function (list) {
    var following = true;
    var placed = list.scrollTop;
    var follower = {
        // Whether the reader is at the end; ask before the list changes.
        atEnd: function () {
            if (list.scrollTop !== placed) {
                following = list.scrollTop + list.clientHeight >= list.scrollHeight - 24;
                placed = list.scrollTop;
            }
            return following;
        },
        // After the list changed: the end back in view when the reader was there (atEnd before the change).
        place: function (atEnd) {
            following = !!atEnd;
            if (following)
                list.scrollTop = list.scrollHeight;
            placed = list.scrollTop;
        },
        // After a change of the list's size.
        keep: function () {
            follower.place(follower.atEnd());
        }
    };
    window.addEventListener("resize", follower.keep);
    return follower;
};

// Whether the element, or one it lies in, takes typed text itself: a text field, a text area, something editable
// or a plug-in (the client's input box).
bridge.typesItself = function (node) {
    for (; node && node.nodeType === 1; node = node.parentNode) {
        if (node.isContentEditable || node.tagName === "TEXTAREA" || node.tagName === "OBJECT" || node.tagName === "EMBED")
            return true;
        if (node.tagName === "INPUT")
            return !/^(button|submit|reset|image|checkbox|radio|file|range|color)$/i.test(node.type || "");
    }
    return false;
};

// The controls beside a text box (a chat's font bar, its gift button, Send, and whatever the page puts in the area
// later) are worked by the mouse and leave the keyboard with the box, so that the next keys and their Return land
// there. A press in the area takes the keyboard from the box at once (the window hands it to the page under the
// pointer); once the button is up and the control has acted, focusBox gives it back, wherever the button came up.
// The press takes no focus into the page either, so no control is left holding a Return that would press it
// again. A control worked from the keyboard gives it back too. A control that opens a window of its own leaves
// the box as its window's keyboard holder, which the window gets back when that other window closes. Text fields
// in the area keep their own clicks. A disabled control lets the press through to the area (the browser tells
// nobody of a press on one), so a click on it gives the keyboard back too.
bridge.keysStayWithBox = function (area, focusBox) {
    if (!document.getElementById("keysStayWithBox")) {
        var rule = document.createElement("style");
        rule.id = "keysStayWithBox";
        rule.textContent = ".keysStayWithBox :disabled { pointer-events: none; }";
        document.head.appendChild(rule);
    }
    area.classList.add("keysStayWithBox");
    var giveBack = function () {
        setTimeout(focusBox, 0);
    };
    var released = function () {
        document.removeEventListener("mouseup", released, true);
        giveBack();
    };
    area.addEventListener("mousedown", function (event) {
        if (bridge.typesItself(event.target))
            return;
        event.preventDefault();
        document.removeEventListener("mouseup", released, true);
        document.addEventListener("mouseup", released, true);
    }, true);
    area.addEventListener("click", function (event) {
        if (!bridge.typesItself(event.target))
            giveBack();
    });
};

// The lines of a chat are read and clicked (a name, a link), not typed in: a click on them gives the keyboard back
// to the field of the page that had it before the press, else to the box (focusBox), so that the keys typed next
// land where the user types.
bridge.keysBackAfterClick = function (area, focusBox) {
    var before = null;
    area.addEventListener("mousedown", function () {
        var active = document.activeElement;
        before = active && !/^(OBJECT|EMBED)$/.test(active.tagName) && bridge.typesItself(active) ? active : null;
    }, true);
    area.addEventListener("click", function (event) {
        if (bridge.typesItself(event.target))
            return;
        var field = before;
        before = null;
        setTimeout(function () {
            if (field && field.offsetParent !== null && !field.disabled)
                field.focus();
            else
                focusBox();
        }, 0);
    });
};

// Whether a press on the element would give it the keyboard: a field, a control, a label of a field (which hands
// the keyboard to it), a link, a plug-in or anything with a tab stop, or something inside one.
bridge.takesFocus = function (node) {
    for (; node && node.nodeType === 1 && node !== document.body; node = node.parentNode) {
        if (/^(INPUT|SELECT|TEXTAREA|BUTTON|OBJECT|EMBED|IFRAME)$/.test(node.tagName) || node.isContentEditable
            || node.hasAttribute("tabindex") || (node.tagName === "A" && node.hasAttribute("href"))
            || (node.tagName === "LABEL" && node.control))
            return true;
    }
    return false;
};

// In a dialog (a page with a default button), a press on a blank part leaves the keyboard where it was, as in a
// desktop dialog, so that the keys typed next still land in the field and Return still presses the default
// button. The page's own handlers of the press run as before; where one of them hid the field (a tab of another
// page came up), the field gives up the keyboard, so that no key changes what is out of sight.
(function () {
    var kept = false;
    window.addEventListener("mousedown", function (event) {
        kept = !!document.getElementById("btnOk") && !bridge.takesFocus(event.target);
        if (kept)
            event.preventDefault();
    }, true);
    window.addEventListener("click", function () {
        if (!kept)
            return;
        kept = false;
        var field = document.activeElement;
        if (field && field !== document.body && field.offsetWidth === 0 && field.offsetHeight === 0)
            field.blur();
    });
})();

// A dialog's default button is its "btnOk": Return in one of its fields presses it, as in any desktop dialog,
// unless the field took the key itself (preventDefault). A text area keeps Return for its new lines, and a
// button, a link or a plug-in takes it as its own.
bridge.pressesDefault = function (event) {
    if (event.keyCode !== 13 || event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey)
        return false;
    var field = event.target;
    if (!field || (field.tagName !== "INPUT" && field.tagName !== "SELECT"))
        return false;
    return !/^(button|submit|reset|file|image)$/i.test(field.type || "");
};

document.addEventListener("keydown", function (event) {
    if (!bridge.pressesDefault(event))
        return;
    var ok = document.getElementById("btnOk");
    if (!ok || ok.disabled || ok.offsetParent === null)
        return;
    event.preventDefault();
    ok.click();
});
