// The chat pages of the room (room chat and live-video chat). What the client hands over arrives as data:
// percent-encoded compact JSON read with decodeURIComponent and JSON.parse, or plain string arguments. Names,
// times, tips and broadcast lines go in as text; a message body goes in only as the markup the client's chat
// sanitiser returns (chat.auto_detect_url). Nothing is ever evaluated.
var chatPage = {
    list: null,
    // Keeps the newest line in view for a reader at the end (bridge.endFollower).
    follower: null,
    input: null,
    palette: ["#425354", "#DE5B21", "#F9A80B", "#F41D0C", "#FF0099", "#CB0CF4", "#0065FE", "#017F9F", "#09970C"],
    font: { size: 12, color: 0, bold: false, italic: false, underline: false, locked: false },
    lineCount: 0,
    // The lines stand in blocks of this many, and the blocks in sections of this many: a new line lays out its
    // block, the blocks of its section and the short list of sections, never every line the page holds. A section
    // is what folds (refold).
    blockSize: 25,
    sectionSize: 8,
    block: null,
    blockLines: 0,
    section: null,
    sectionBlocks: 0,
    foldPending: false,
    // Where the view stood when the sections were last measured (refold).
    foldTop: 0,
    resizeTimer: null,
    // The font sizes the font bar offers: each has a class of the page's own, so that lines in the same font share
    // one style instead of each carrying its own.
    fontSizes: [9, 12, 14, 18],

    chat: function () {
        return bridge.object("chat");
    },

    // The input is the client's rich-text box, embedded as a plug-in element; null until the client has
    // made it (or outside the client).
    inputBox: function () {
        var box = chatPage.input;
        return (box && typeof box.text === "function") ? box : null;
    },

    // The keyboard goes back to the input box after a click on a control beside it (Send, whatever became of the
    // line, the font bar, the gift button, the pane bar), so that the next keys land in the box and not on the
    // control.
    focusInput: function () {
        var box = chatPage.inputBox();
        if (box && typeof box.setFocus === "function")
            box.setFocus();
    },

    // The box talks to the room view: the view runs the box's scripts in this page, hands it the room links the
    // user inserts and sends what it holds on Return. The box takes its first live host only, so asking again
    // (a group entry) is harmless; the element is made when the page is laid out, so it is waited for a while.
    attachInput: function (triesLeft) {
        var box = chatPage.inputBox();
        var chat = chatPage.chat();
        if (box && chat) {
            box.set_parent(chat.get_room_wnd());
            chatPage.refreshFontBar();
            return;
        }
        if (triesLeft > 0)
            setTimeout(function () { chatPage.attachInput(triesLeft - 1); }, 50);
    },

    // The classes of a message's font (a colour of the palette, a size of the font bar, bold, italic,
    // underline), written once into the page's style sheet.
    addFontClasses: function () {
        var rules = [];
        for (var i = 0; i < chatPage.palette.length; ++i)
            rules.push("#messages .body.c" + i + " { color: " + chatPage.palette[i] + "; }");
        for (var j = 0; j < chatPage.fontSizes.length; ++j)
            rules.push("#messages .body.s" + chatPage.fontSizes[j] + " { font-size: " + chatPage.fontSizes[j] + "px; }");
        rules.push("#messages .body.bold { font-weight: bold; }");
        rules.push("#messages .body.italic { font-style: italic; }");
        rules.push("#messages .body.underline { text-decoration: underline; }");
        var sheet = document.createElement("style");
        sheet.textContent = rules.join("\n");
        document.head.appendChild(sheet);
    },

    // Sections far from the view keep their lines but give up their layout: the lines are hidden and the section
    // keeps its height, so a long chat costs little more than its text. A section comes back as it nears the
    // view; the section still filling is always laid out.
    refold: function () {
        chatPage.foldPending = false;
        var list = chatPage.list;
        chatPage.foldTop = list.scrollTop;
        var reach = list.clientHeight;
        var top = list.scrollTop - reach;
        var bottom = list.scrollTop + list.clientHeight + reach;
        for (var section = list.firstChild; section; section = section.nextSibling) {
            if (section === chatPage.section)
                continue;
            var near = section.offsetTop < bottom && section.offsetTop + section.offsetHeight > top;
            var folded = section.className === "lines folded";
            if (near && folded) {
                section.className = "lines";
                section.style.height = "";
            } else if (!near && !folded) {
                section.style.height = section.offsetHeight + "px";
                section.className = "lines folded";
            }
        }
    },

    // Every line that keeps the newest in view scrolls the list. The sections within a view's height of the view
    // stay laid out, so only a move of half the view's height since the last measure can bring a folded one into
    // view.
    onScroll: function () {
        var list = chatPage.list;
        if (Math.abs(list.scrollTop - chatPage.foldTop) * 2 >= list.clientHeight)
            chatPage.scheduleRefold();
    },

    scheduleRefold: function () {
        if (chatPage.foldPending)
            return;
        chatPage.foldPending = true;
        setTimeout(chatPage.refold, 0);
    },

    // A folded section's height was measured at the old width: every section is laid out again, then folded anew.
    unfoldAll: function () {
        var atEnd = chatPage.atEnd();
        for (var section = chatPage.list.firstChild; section; section = section.nextSibling) {
            section.className = "lines";
            section.style.height = "";
        }
        chatPage.follower.place(atEnd);
        chatPage.refold();
    },

    // Whether the reader is at the end of the list (within a few pixels), not scrolled up to read.
    atEnd: function () {
        return !chatPage.follower || chatPage.follower.atEnd();
    },

    // The block that takes the next line: a new one once the last is full, in a new section once its section is.
    nextBlock: function () {
        if (chatPage.block && chatPage.blockLines < chatPage.blockSize)
            return chatPage.block;
        if (!chatPage.section || chatPage.sectionBlocks >= chatPage.sectionSize) {
            chatPage.section = document.createElement("div");
            chatPage.section.className = "lines";
            chatPage.sectionBlocks = 0;
            chatPage.list.appendChild(chatPage.section);
            chatPage.scheduleRefold();
        }
        chatPage.block = document.createElement("div");
        chatPage.blockLines = 0;
        chatPage.sectionBlocks++;
        chatPage.section.appendChild(chatPage.block);
        return chatPage.block;
    },

    // Keeps the newest line in view when the reader was at the bottom.
    follow: function (atEnd) {
        chatPage.blockLines++;
        chatPage.lineCount++;
        chatPage.follower.place(atEnd);
    },

    // A line goes into its block as markup, so that none of its elements gets a script object: such an object
    // lives as long as its element stays in the document, and every collection of the page's script engine
    // would go through all of them. Only a line whose element is asked for (wantLine) gets one. A message body
    // in the markup is the client's sanitiser's, whose elements are its own and always closed.
    pushMarkup: function (markup, wantLine) {
        var atEnd = chatPage.atEnd();
        var block = chatPage.nextBlock();
        block.insertAdjacentHTML("beforeend", markup);
        chatPage.follow(atEnd);
        return wantLine ? block.lastChild : null;
    },

    // The text as markup that shows it as it is.
    escape: function (text) {
        return String(text === undefined || text === null ? "" : text).replace(/[&<>"']/g, function (c) {
            return chatPage.escapes[c];
        });
    },
    escapes: { "&": "&amp;", "<": "&lt;", ">": "&gt;", "\"": "&quot;", "'": "&#39;" },

    // A line of text in the class and colour ("#rrggbb"); its element is answered only when asked for.
    append: function (className, text, colour, wantLine) {
        var style = colour ? " style=\"color: " + chatPage.escape(colour) + ";\"" : "";
        return chatPage.pushMarkup("<div class=\"" + className + "\"" + style + ">" + chatPage.escape(text) + "</div>",
            wantLine);
    },

    // The five entities of the client's HTML escaper, the only ones in sanitised markup's addresses.
    entities: { "amp": "&", "quot": "\"", "lt": "<", "gt": ">", "#39": "'" },

    emoticons: Object.create(null),
    emoticonCount: 0,
    emoticonSheet: null,

    // The client keeps no object cache, so every picture element with an address loads and keeps a copy of its
    // own. An emoticon's element instead takes its picture from a style rule of its kind (the rule's content),
    // which the page loads once for every emoticon of that kind. An address that could not stand in a style rule
    // keeps its element as it was.
    shareEmoticons: function (markup) {
        return markup.replace(/<img class="emo" src="([^"<>]*)">/g, function (tag, src) {
            var name = chatPage.emoticons[src];
            if (name === undefined) {
                var url = chatPage.decodeEntities(src);
                if (!/^file:[^"\\\s]*$/.test(url))
                    return tag;
                if (!chatPage.emoticonSheet) {
                    chatPage.emoticonSheet = document.createElement("style");
                    document.head.appendChild(chatPage.emoticonSheet);
                }
                name = "emo" + chatPage.emoticonCount++;
                var sheet = chatPage.emoticonSheet.sheet;
                sheet.insertRule("#messages img.emo." + name + " { content: url(\"" + url + "\"); }",
                    sheet.cssRules.length);
                chatPage.emoticons[src] = name;
            }
            return "<img class=\"emo " + name + "\">";
        });
    },

    decodeEntities: function (text) {
        return text.replace(/&(amp|quot|lt|gt|#39);/g, function (entity, name) {
            return chatPage.entities[name];
        });
    },

    // A chat message: the sender's name (opens the user menu), the time, and the sanitised body.
    message: function (m) {
        // The list's one click handler opens the menu: no handler of its own for each of many lines.
        var uid = bridge.number(m.senduserid, 0);
        var markup = "<div class=\"message\"><div class=\"head\"><span class=\"name\""
            + (uid > 0 ? " data-uid=\"" + chatPage.escape(String(uid)) + "\"" : "") + ">"
            + chatPage.escape(m.sendusername) + "</span><span class=\"time\">" + chatPage.escape(bridge.clock())
            + "</span></div>";
        // The sender's font, as classes and style properties only: the size clamped (a size the font bar does not
        // offer, and a face name as a family, are the line's own style).
        var index = bridge.number(m.fontcolor, 0);
        var classes = "body c" + (chatPage.palette[index] !== undefined ? index : 0);
        var size = Math.max(9, Math.min(28, bridge.number(m.fontsize, 12)));
        var sizeClass = chatPage.fontSizes.indexOf(size) >= 0;
        if (sizeClass)
            classes += " s" + size;
        var style = bridge.number(m.fontstyle, 0);
        if (style & 1)
            classes += " bold";
        if (style & 2)
            classes += " italic";
        if (style & 4)
            classes += " underline";
        markup += "<div class=\"" + classes + "\"" + (sizeClass ? "" : " style=\"font-size: " + size + "px;\"") + ">";
        var chat = chatPage.chat();
        var content = String(m.content === undefined || m.content === null ? "" : m.content);
        markup += (chat ? chatPage.shareEmoticons(String(chat.auto_detect_url(content))) : chatPage.escape(content))
            + "</div></div>";
        var face = typeof m.fontname === "string" && m.fontname.length > 0;
        var line = chatPage.pushMarkup(markup, face);
        if (face)
            line.lastChild.style.fontFamily = m.fontname;
        return line;
    },

    // The message properties the client reads: percent-encoded JSON.
    properties: function () {
        var f = chatPage.font;
        var style = (f.bold ? 1 : 0) | (f.italic ? 2 : 0) | (f.underline ? 4 : 0);
        return encodeURIComponent(JSON.stringify({ fontsize: f.size, fontcolor: f.color, fontstyle: style,
            fontname: "", msgtype: 0 }));
    },

    refreshFontBar: function () {
        var f = chatPage.font;
        var bar = document.getElementById("fontbar");
        if (!bar)
            return;
        bar.className = f.locked ? "locked" : "";
        bridge.showFont(f, chatPage.palette);
        // The box shows what is typed in the font it will be sent with.
        var box = chatPage.inputBox();
        if (box) {
            box.fbold = f.bold;
            box.fitatic = f.italic;
            box.funderline = f.underline;
            box.fontsize = f.size;
            box.fontcolor = chatPage.palette[f.color] || chatPage.palette[0];
        }
    },

    // The room chat's pane bar (the room chat page only). The pane above the chat shows the mic card, the room
    // notice or the room's blank pane, by the client's numbers 0, 1 and 2; the client says which one and whether
    // the pane is pulled down, and the bar asks it for another one or to hide and show the pane.
    pane: { current: -1, down: true },

    // Marks the current pane's tab and labels the pull-down button; the mark moves with its transition only
    // when animated.
    showPane: function (animated) {
        var tabs = document.getElementById("paneswitch");
        var pulldown = document.getElementById("pulldown");
        if (!tabs || !pulldown)
            return;
        if (!animated)
            tabs.classList.add("still");
        document.getElementById("tab_card").className = chatPage.pane.current === 0 ? "on" : "";
        document.getElementById("tab_notice").className = chatPage.pane.current === 1 ? "on" : "";
        if (!animated) {
            // The styles are worked out now, without the transition, before it is allowed again.
            void tabs.offsetWidth;
            tabs.classList.remove("still");
        }
        bridge.setText(pulldown, chatPage.pane.down ? "\u25B2 Hide" : "\u25BC Show");
        pulldown.title = chatPage.pane.down ? "Hide the room notice and mic card" : "Show the room notice and mic card";
    },

    setPane: function (index, animated) {
        chatPage.pane.current = index;
        chatPage.showPane(animated);
    },

    // A tab brings its pane up, pulled down: the client switches only to a pane that is not the current one, so
    // a hidden current pane is pulled down as well.
    choosePane: function (index) {
        var chat = chatPage.chat();
        if (!chat)
            return;
        chat.notice_card_switch(index);
        if (!chatPage.pane.down)
            chat.pull_down(true);
        chatPage.pane.down = true;
        chatPage.setPane(index, true);
    },

    togglePane: function () {
        var chat = chatPage.chat();
        if (!chat)
            return;
        chatPage.pane.down = !chatPage.pane.down;
        chat.pull_down(chatPage.pane.down);
        chatPage.showPane(false);
    },

    setFont: function (type, value) {
        var chat = chatPage.chat();
        if (!chat || chatPage.font.locked)
            return;
        chat.set_font_info(type, value);
        on_reset_font_info();
    }
};

// type 0: a chat message; type 1: a tip line {"iconindex", "rgbvalue", "content"}.
function on_recv_msg(type, content) {
    var message = bridge.decode(content);
    if (!message || typeof message !== "object" || !chatPage.list)
        return;
    if (String(type) === "1") {
        chatPage.append("tip", message.content, bridge.colour(message.rgbvalue, "#6d9495"));
        return;
    }
    chatPage.message(message);
}

// Sends what the input holds, as the box gives it (room links as their jump markup, emoticons as their
// shortcuts): Return in the box (the room view calls this) or the send button. The input is emptied only when
// the client sent the line; one it held back (sent too soon after the one before, or refused) stays for the
// next Return.
function on_enter_send_msg() {
    var chat = chatPage.chat();
    var box = chatPage.inputBox();
    if (!chat || !box)
        return;
    var text = String(box.text());
    if (text.replace(/\s+/g, "").length === 0)
        return;
    if (chat.send_msg(chatPage.properties(), text))
        box.set_text("");
}

// "0": a room was entered or left, and its lines go with it; "1": another group of the same room, lines stay.
function on_page_close(flag) {
    var box = chatPage.inputBox();
    if (box)
        box.set_text("");
    chatPage.attachInput(0);
    if (String(flag) === "0" && chatPage.list) {
        while (chatPage.list.firstChild)
            chatPage.list.removeChild(chatPage.list.firstChild);
        chatPage.block = null;
        chatPage.blockLines = 0;
        chatPage.section = null;
        chatPage.sectionBlocks = 0;
        chatPage.lineCount = 0;
        // The next room's lines start at the end, whatever the reader did in this one.
        chatPage.follower.place(true);
    }
}

// The box reports each change of its text; the page keeps no copy of it.
function on_textchanged(id) {
}

// The board line is offered to managers only.
function on_boardmsg_display() {
    var chat = chatPage.chat();
    var board = document.getElementById("boardline");
    if (!board)
        return;
    var shown = !!(chat && chat.is_send_board_msg());
    var atEnd = chatPage.atEnd();
    board.style.display = shown ? "block" : "none";
    // The list ends above the board line while it is shown (the style sheet reads the body's class).
    if (shown)
        document.body.classList.add("board");
    else
        document.body.classList.remove("board");
    if (chatPage.follower)
        chatPage.follower.place(atEnd);
}

function on_reset_font_info() {
    var chat = chatPage.chat();
    if (!chat)
        return;
    var info = chat.get_font_info();
    if (!info)
        return;
    chatPage.font.size = bridge.pageFontSize(info.fontSize);
    chatPage.font.color = bridge.number(info.fontColor, 0);
    chatPage.font.bold = !!info.fontBold;
    chatPage.font.italic = !!info.fontItalic;
    chatPage.font.underline = !!info.fontUnderline;
    chatPage.font.locked = !!info.forbidAlter;
    chatPage.refreshFontBar();
}

function on_recv_broadcast(line) {
    if (!chatPage.list)
        return;
    var shown = chatPage.append("broadcast", line, "#de5b21", true);
    shown.addEventListener("click", function () {
        var chat = chatPage.chat();
        if (chat)
            chat.show_last_broadcast();
    });
}

// Pasted content: Base64 of markup the client has already sanitised; its text goes into the input at the
// cursor, after what the box holds.
function insert_content_richedit(base64) {
    var chat = chatPage.chat();
    var box = chatPage.inputBox();
    if (!chat || !box)
        return;
    // An element of a document with no view: its markup loads no picture and runs no handler.
    var holder = document.implementation.createHTMLDocument("").createElement("div");
    holder.innerHTML = String(chat.base64_decode(String(base64)));
    var editor = box.editctrl();
    if (editor && typeof editor.insertPlainText === "function")
        editor.insertPlainText(holder.textContent);
}

// The pane the client shows above the chat: "0" the room notice, "1" the mic card, any other value the blank
// pane, which has no tab.
function on_set_animate(value) {
    var shown = String(value);
    chatPage.setPane(shown === "1" ? 0 : (shown === "0" ? 1 : 2), true);
}

// "1": the pane above the chat is pulled down (shown); "0": it is hidden.
function on_set_dropdown_status(value) {
    chatPage.pane.down = bridge.number(value, 1) !== 0;
    chatPage.showPane(false);
}

// Whether the mic card is the pane shown (card not 0), its tab's mark moving with its transition when animated
// is 1. A card no longer shown leaves no tab marked until the client names the pane.
function on_show_card(card, animated) {
    var withTransition = bridge.number(animated, 0) !== 0;
    if (bridge.number(card, 0) !== 0)
        chatPage.setPane(0, withTransition);
    else if (chatPage.pane.current === 0)
        chatPage.setPane(2, withTransition);
}

function on_expand_inputbox(expand) {
    document.body.className = expand ? "expanded" : "";
}

// The flowers' count, wait and giving are js/freegift.js's; a flower given to someone is a line of the chat.
function anchorRecvFlowerNumsChanged(info) {
    var gift = bridge.decode(info);
    if (!gift || typeof gift !== "object" || !chatPage.list)
        return;
    chatPage.append("gift", String(gift.username || "") + " " + String(gift.text || "") + " x"
        + bridge.number(gift.giftnum, 0), "#de5b21");
}

bridge.ready(function () {
    chatPage.list = document.getElementById("messages");
    chatPage.follower = bridge.endFollower(chatPage.list);
    chatPage.input = document.getElementById("inputbox");
    chatPage.addFontClasses();
    chatPage.list.addEventListener("scroll", chatPage.onScroll);
    window.addEventListener("resize", function () {
        clearTimeout(chatPage.resizeTimer);
        chatPage.resizeTimer = setTimeout(chatPage.unfoldAll, 200);
    });
    // A sender's name opens his user menu; jump links enter their group; every other link is the client's to open.
    chatPage.list.addEventListener("click", function (event) {
        var node = event.target;
        if (node && node.className === "name" && node.hasAttribute("data-uid")) {
            var sender = chatPage.chat();
            var uid = bridge.number(node.getAttribute("data-uid"), 0);
            if (sender && uid > 0)
                sender.trigger_usermenu(uid);
            return;
        }
        while (node && node !== chatPage.list && node.tagName !== "A")
            node = node.parentNode;
        if (!node || node.tagName !== "A" || node.getAttribute("type") !== "jump")
            return;
        event.preventDefault();
        var chat = chatPage.chat();
        var gid = String(node.getAttribute("gid") || "");
        if (chat && /^[0-9]+$/.test(gid))
            chat.enter_another_group(gid, 1);
    });
    document.getElementById("sendbutton").addEventListener("click", on_enter_send_msg);
    bridge.bindFontBar(function () { return chatPage.font; }, function (kind, value) { chatPage.setFont(kind, value); }, 12);
    ["inputarea", "panebar"].forEach(function (id) {
        var area = document.getElementById(id);
        if (area)
            bridge.keysStayWithBox(area, chatPage.focusInput);
    });
    var board = document.getElementById("boardtext");
    document.getElementById("boardsend").addEventListener("click", function () {
        var chat = chatPage.chat();
        if (chat && board.value.replace(/\s+/g, "").length > 0) {
            chat.send_boardmsg(board.value);
            board.value = "";
        }
    });
    bridge.keysBackAfterClick(chatPage.list, chatPage.focusInput);
    // The next keys go on in the broadcast line, not on its button.
    bridge.keysStayWithBox(document.getElementById("boardline"), function () { board.focus(); });
    // The client's pane numbers: 0 the mic card, 1 the room notice.
    var tabs = { tab_card: 0, tab_notice: 1 };
    Object.keys(tabs).forEach(function (id) {
        var tab = document.getElementById(id);
        if (tab)
            tab.addEventListener("click", function () { chatPage.choosePane(tabs[id]); });
    });
    var pulldown = document.getElementById("pulldown");
    if (pulldown)
        pulldown.addEventListener("click", chatPage.togglePane);
    chatPage.showPane(false);
    on_reset_font_info();
    on_boardmsg_display();
    chatPage.attachInput(100);
});
