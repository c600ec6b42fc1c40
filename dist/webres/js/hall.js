// The hall page: the four lists of rooms, the anchor rooms, the own user and the room search. Every list and
// record is read from the page object "hall" when the client asks the page to load or when a push says that
// something changed; without that object (the page opened on its own) the hall stays empty.
// Room names, descriptions and anchor texts come from other users: they only ever go in as text.
var hallPage = (function () {
    var texts = {
        tabs: { "public": "Public rooms", mine: "My rooms", saved: "Saved rooms", recent: "Recent rooms" },
        empty: {
            "public": ["No public rooms right now", "Rooms open to everyone show up here."],
            mine: ["You have no rooms of your own", "Create a room and invite your friends."],
            saved: ["No saved rooms yet", "Press the star on a room to keep it here."],
            recent: ["No recent rooms", "The rooms you enter show up here."]
        },
        enter: "Enter",
        save: "Save this room",
        unsave: "Saved \u2013 press to remove",
        info: "Room information",
        remove: "Remove from recent rooms",
        members: "Members",
        roomId: "ID ",
        room: "Room ",
        experience: "Exp ",
        create: "Create room",
        searchHint: "Room number",
        search: "Search",
        badNumber: "Enter a room number (digits only).",
        anchors: "Live anchors",
        noAnchors: ["Nobody is live right now", "Anchors on air show up here."],
        loading: "Please wait\u2026",
        messages: "Messages",
        roomSaved: "Room information saved.",
        roomNotSaved: "The room information could not be saved.",
        guest: "Not signed in"
    };

    var kinds = ["public", "mine", "saved", "recent"];
    // The slot name part of each list: get_<part>zone_count() and get_<part>zone_on_index(idx).
    var slotNames = { "public": "public", mine: "my", saved: "save", recent: "recent" };
    // A bound against a broken count: the page would otherwise ask the client forever.
    var maxRooms = 100000;
    var defaultRoomPicture = "images/hall/zoneiconbig.png";

    var lists = { "public": [], mine: [], saved: [], recent: [] };
    // A list holds up to thousands of rooms, and laying out that many cards would hold the client for
    // seconds: only the rows near the part of a panel in view are in the document, drawn in blocks of rows so
    // that scrolling draws again only when it leaves them. The row height and the columns are the card grid's
    // in hall.css (a card of 98 pixels with a margin of 5, two to a row).
    var rowHeight = 108, columns = 2, blockRows = 8;
    // The rows of each list in the document, or null.
    var drawn = { "public": null, mine: null, saved: null, recent: null };
    var anchors = [];
    var me = null;
    var currentTab = "public";
    var loaded = false;
    var statusTimer = 0;

    function hall() { return bridge.object("hall"); }

    // Runs one call of the page object; a missing object or a failing call gives the fallback.
    function ask(call, fallback) {
        var h = hall();
        if (!h)
            return fallback;
        try {
            var value = call(h);
            return (value === undefined || value === null) ? fallback : value;
        } catch (e) {
            return fallback;
        }
    }

    function byId(id) { return document.getElementById(id); }

    function toId(value) {
        var n = Number(value);
        return (isFinite(n) && n > 0 && Math.floor(n) === n) ? n : 0;
    }

    function toCount(value) {
        var n = Number(value);
        return (isFinite(n) && n >= 0) ? Math.floor(n) : 0;
    }

    function str(value) { return (value === undefined || value === null) ? "" : String(value); }

    // A picture that falls back to the given default when its file cannot be shown.
    function setPicture(img, path, fallback) {
        var url = bridge.fileUrl(str(path)) || fallback;
        img.onerror = function () {
            img.onerror = null;
            img.src = fallback;
        };
        img.src = url;
    }

    // One room from the client's zone map. The lists spell the description key with or without a trailing
    // semicolon; both are read.
    function zoneFromMap(map) {
        if (!map || typeof map !== "object")
            return null;
        var id = toId(map.zoneid);
        if (!id)
            return null;
        var desc = map["zone_desc;"];
        if (desc === undefined || desc === null)
            desc = map.zone_desc;
        return {
            id: id,
            name: str(map.zonename),
            members: toCount(map.zone_member),
            desc: str(desc),
            image: str(map.imagepath)
        };
    }

    function readList(kind) {
        var part = slotNames[kind];
        var count = Math.min(toCount(ask(function (h) { return h["get_" + part + "zone_count"](); }, 0)), maxRooms);
        var rooms = [], seen = {};
        for (var i = 0; i < count; ++i) {
            var zone = zoneFromMap(ask(function (h) { return h["get_" + part + "zone_on_index"](i); }, null));
            if (zone && !seen[zone.id]) {
                seen[zone.id] = true;
                rooms.push(zone);
            }
        }
        lists[kind] = rooms;
    }

    function readMe() {
        var info = ask(function (h) { return h.my_local_info(); }, null);
        if (!info || typeof info !== "object") {
            me = null;
            return;
        }
        me = {
            id: str(info.id),
            name: str(info.name),
            experience: toCount(info.experience),
            image: str(info.imagepath),
            sex: toCount(info.bUserSex)
        };
    }

    // The anchor rooms come as one percent-encoded JSON array of objects with text values.
    function readAnchors() {
        var text = str(ask(function (h) { return h.web_get_private_custom(); }, ""));
        var rooms = [];
        try {
            var parsed = text ? JSON.parse(decodeURIComponent(text)) : [];
            for (var i = 0; parsed && i < parsed.length; ++i) {
                var item = parsed[i];
                if (!item || typeof item !== "object" || !toId(item.zid))
                    continue;
                rooms.push({
                    anchor: str(item.anchor),
                    number: toCount(item.number),
                    zid: toId(item.zid),
                    gid: str(item.gid),
                    groupname: str(item.groupname),
                    nick: str(item.nick),
                    order: i
                });
            }
        } catch (e) {
            rooms = [];
        }
        // The busiest rooms first.
        rooms.sort(function (a, b) { return (b.number - a.number) || (b.order - a.order); });
        anchors = rooms;
    }

    function isSaved(zid) {
        for (var i = 0; i < lists.saved.length; ++i) {
            if (lists.saved[i].id === zid)
                return true;
        }
        return false;
    }

    // ---- Drawing ----

    function el(tag, className, text) {
        var node = document.createElement(tag);
        if (className)
            node.className = className;
        if (text !== undefined)
            bridge.setText(node, text);
        return node;
    }

    function emptyState(lines, withCreate) {
        var box = el("div", "empty");
        box.appendChild(el("div", "emptyPic"));
        box.appendChild(el("div", "emptyTitle", lines[0]));
        box.appendChild(el("div", "emptyText", lines[1]));
        if (withCreate) {
            var button = el("button", "create", texts.create);
            button.type = "button";
            button.setAttribute("data-action", "create");
            box.appendChild(button);
        }
        return box;
    }

    function roomCard(kind, zone) {
        var card = el("div", "card");
        card.setAttribute("data-zid", String(zone.id));

        var picture = el("img", "pic");
        picture.alt = "";
        setPicture(picture, zone.image, defaultRoomPicture);
        card.appendChild(picture);

        var body = el("div", "body");
        var name = el("div", "name", zone.name);
        name.title = zone.name;
        body.appendChild(name);
        var meta = el("div", "meta");
        meta.appendChild(el("span", "zid", texts.roomId + zone.id));
        var members = el("span", "members");
        members.title = texts.members;
        members.appendChild(el("i"));
        members.appendChild(el("span", "num", String(zone.members)));
        meta.appendChild(members);
        body.appendChild(meta);
        var desc = el("div", "desc", zone.desc);
        desc.title = zone.desc;
        body.appendChild(desc);
        card.appendChild(body);

        var actions = el("div", "actions");
        var enter = el("button", "enter", texts.enter);
        enter.type = "button";
        enter.setAttribute("data-action", "enter");
        actions.appendChild(enter);
        var tools = el("div", "tools");
        var saved = isSaved(zone.id);
        var star = el("button", "save" + (saved ? " saved" : ""));
        star.type = "button";
        star.title = saved ? texts.unsave : texts.save;
        star.setAttribute("data-action", "save");
        tools.appendChild(star);
        var info = el("button", "info");
        info.type = "button";
        info.title = texts.info;
        info.setAttribute("data-action", "info");
        tools.appendChild(info);
        if (kind === "recent") {
            var remove = el("button", "remove");
            remove.type = "button";
            remove.title = texts.remove;
            remove.setAttribute("data-action", "remove");
            tools.appendChild(remove);
        }
        actions.appendChild(tools);
        card.appendChild(actions);
        return card;
    }

    function clear(node) {
        while (node.firstChild)
            node.removeChild(node.firstChild);
    }

    // The rows [first, end) of a list of `rows` rows to draw in a panel scrolled to `scroll`: the rows in view
    // and a block on either side, widened to whole blocks. A hidden panel is drawn for the window's height.
    function rowWindow(panel, scroll, rows) {
        var height = panel.clientHeight || window.innerHeight || 0;
        var shown = Math.ceil(height / rowHeight);
        var top = Math.min(Math.floor(scroll / rowHeight), Math.max(0, rows - shown)) - blockRows;
        var bottom = top + shown + 2 * blockRows;
        var first = Math.max(0, Math.floor(top / blockRows) * blockRows);
        return { first: first, end: Math.max(first, Math.min(rows, Math.ceil(bottom / blockRows) * blockRows)) };
    }

    // Draws the cards of the rows in the window; the grid's paddings stand for the rows above and below.
    function drawRows(kind, grid, rows) {
        var rooms = lists[kind];
        clear(grid);
        var end = Math.min(rooms.length, rows.end * columns);
        for (var i = rows.first * columns; i < end; ++i)
            grid.appendChild(roomCard(kind, rooms[i]));
        grid.style.paddingTop = rows.first * rowHeight + "px";
        grid.style.paddingBottom = (Math.ceil(rooms.length / columns) - rows.end) * rowHeight + "px";
        drawn[kind] = rows;
    }

    function onPanelScroll(kind) {
        var panel = byId("panel-" + kind);
        var grid = panel.firstChild;
        var rows = drawn[kind];
        if (!rows || !grid || grid.className !== "grid")
            return;
        var wanted = rowWindow(panel, panel.scrollTop, Math.ceil(lists[kind].length / columns));
        if (wanted.first !== rows.first || wanted.end !== rows.end)
            drawRows(kind, grid, wanted);
    }

    function renderList(kind) {
        var panel = byId("panel-" + kind);
        var scroll = panel.scrollTop;
        clear(panel);
        drawn[kind] = null;
        var rooms = lists[kind];
        if (!rooms.length) {
            panel.appendChild(emptyState(texts.empty[kind], kind === "mine" && !!hall()));
        } else {
            var grid = el("div", "grid");
            drawRows(kind, grid, rowWindow(panel, scroll, Math.ceil(rooms.length / columns)));
            panel.appendChild(grid);
            panel.scrollTop = scroll;
        }
        var tab = document.querySelector(".tab[data-tab=\"" + kind + "\"] .count");
        bridge.setText(tab, rooms.length ? String(rooms.length) : "");
    }

    function renderAnchors() {
        var list = byId("anchorList");
        clear(list);
        bridge.setText(byId("anchorsCount"), anchors.length ? String(anchors.length) : "");
        if (!anchors.length) {
            list.appendChild(emptyState(texts.noAnchors, false));
            return;
        }
        for (var i = 0; i < anchors.length; ++i) {
            var room = anchors[i];
            var row = el("div", "anchor");
            row.setAttribute("data-index", String(i));
            row.appendChild(el("i", "anchorPic"));
            var body = el("div", "body");
            var top = el("div", "top");
            var nick = el("span", "nick", room.nick);
            nick.title = room.nick;
            top.appendChild(nick);
            var members = el("span", "members");
            members.title = texts.members;
            members.appendChild(el("i"));
            members.appendChild(el("span", "num", String(room.number)));
            top.appendChild(members);
            body.appendChild(top);
            var where = room.groupname ? room.groupname + " \u00b7 " + texts.room + room.zid : texts.room + room.zid;
            var group = el("div", "group", where);
            group.title = where;
            body.appendChild(group);
            row.appendChild(body);
            var enter = el("button", "enter go");
            enter.type = "button";
            enter.title = texts.enter;
            enter.setAttribute("data-action", "enter");
            row.appendChild(enter);
            list.appendChild(row);
        }
    }

    function renderMe() {
        var avatar = byId("meAvatar");
        if (!me) {
            bridge.setText(byId("meName"), texts.guest);
            bridge.setText(byId("meId"), "");
            bridge.setText(byId("meExp"), "");
            avatar.onerror = null;
            avatar.src = "images/hall/pic.png";
            return;
        }
        bridge.setText(byId("meName"), me.name);
        byId("meName").title = me.name;
        bridge.setText(byId("meId"), me.id ? texts.roomId + me.id : "");
        renderExperience();
        setPicture(avatar, me.image, me.sex === 1 ? "images/hall/pic.png" : "images/hall/female.png");
    }

    function renderExperience() {
        bridge.setText(byId("meExp"), me ? texts.experience + me.experience : "");
    }

    function selectTab(kind) {
        if (!lists.hasOwnProperty(kind))
            return;
        currentTab = kind;
        var tabs = document.querySelectorAll(".tab");
        for (var i = 0; i < tabs.length; ++i)
            tabs[i].className = "tab" + (tabs[i].getAttribute("data-tab") === kind ? " current" : "");
        for (var k = 0; k < kinds.length; ++k)
            byId("panel-" + kinds[k]).className = "panel" + (kinds[k] === kind ? " current" : "");
        byId("createBtn").style.display = (kind === "mine" && hall()) ? "" : "none";
        // A hidden panel keeps its scroll position but reads as unscrolled, so a list drawn while hidden has the
        // rows of its top; the panel shown again sends no scroll event, so its rows are drawn for where it is now.
        onPanelScroll(kind);
    }

    function renderAll() {
        for (var k = 0; k < kinds.length; ++k)
            renderList(kinds[k]);
        renderAnchors();
        renderMe();
        selectTab(currentTab);
    }

    // Every card of the room in the lists named, for updates in place.
    function cardsOf(zid, only) {
        var found = [];
        for (var k = 0; k < kinds.length; ++k) {
            if (only && only.indexOf(kinds[k]) < 0)
                continue;
            var cards = byId("panel-" + kinds[k]).querySelectorAll(".card[data-zid=\"" + zid + "\"]");
            for (var i = 0; i < cards.length; ++i)
                found.push(cards[i]);
        }
        return found;
    }

    function eachZone(zid, only, fn) {
        for (var k = 0; k < kinds.length; ++k) {
            if (only && only.indexOf(kinds[k]) < 0)
                continue;
            for (var i = 0; i < lists[kinds[k]].length; ++i) {
                if (lists[kinds[k]][i].id === zid)
                    fn(lists[kinds[k]][i]);
            }
        }
    }

    function setStatus(text, isError) {
        var status = byId("status");
        status.className = text ? (isError ? "error shown" : "shown") : "";
        bridge.setText(status, text);
        if (statusTimer)
            clearTimeout(statusTimer);
        statusTimer = text ? setTimeout(function () { setStatus("", false); }, 6000) : 0;
    }

    function showSearchHint(text) {
        var hint = byId("searchHint");
        bridge.setText(hint, text);
        hint.className = text ? "shown" : "";
    }

    // ---- What the user does ----

    function enterRoom(zid) {
        if (!zid || document.body.classList.contains("loading"))
            return;
        ask(function (h) { return h.enter_zone_complex(zid, 0, false); }, 0);
    }

    function enterAnchorRoom(room) {
        if (!room || document.body.classList.contains("loading"))
            return;
        ask(function (h) { return h.enter_zone_complex(room.zid, room.gid || "0", false); }, 0);
    }

    function toggleSave(zid) {
        if (isSaved(zid))
            ask(function (h) { return h.unsave_zone(zid); }, 0);
        else
            ask(function (h) { return h.save_zone(zid); }, 0);
    }

    function removeRecent(zid) {
        // The client answers nothing for this: the list changes at once.
        ask(function (h) { return h.delete_zone_from_recent(zid); }, 0);
        var rooms = [];
        for (var i = 0; i < lists.recent.length; ++i) {
            if (lists.recent[i].id !== zid)
                rooms.push(lists.recent[i]);
        }
        lists.recent = rooms;
        renderList("recent");
    }

    function search() {
        var text = byId("searchInput").value.replace(/^\s+|\s+$/g, "");
        var zid = /^[0-9]{1,10}$/.test(text) ? Number(text) : 0;
        if (!zid || zid > 4294967295) {
            showSearchHint(texts.badNumber);
            byId("searchInput").focus();
            return;
        }
        showSearchHint("");
        if (document.body.classList.contains("loading"))
            return;
        ask(function (h) { return h.find_zone(zid); }, 0);
    }

    function createRoom() {
        ask(function (h) { return h.query_create_zone(); }, 0);
    }

    function onPanelClick(event) {
        var target = event.target;
        var action = null, card = null;
        for (var node = target; node && node !== this; node = node.parentNode) {
            if (!action && node.getAttribute && node.getAttribute("data-action"))
                action = node.getAttribute("data-action");
            if (node.className === "card") {
                card = node;
                break;
            }
        }
        if (action === "create") {
            createRoom();
            return;
        }
        if (!card || !action)
            return;
        var zid = toId(card.getAttribute("data-zid"));
        if (action === "enter")
            enterRoom(zid);
        else if (action === "save")
            toggleSave(zid);
        else if (action === "info")
            ask(function (h) { return h.view_zoneinfo(zid); }, 0);
        else if (action === "remove")
            removeRecent(zid);
    }

    function onPanelDoubleClick(event) {
        for (var node = event.target; node && node !== this; node = node.parentNode) {
            if (node.tagName === "BUTTON")
                return;
            if (node.className === "card") {
                enterRoom(toId(node.getAttribute("data-zid")));
                return;
            }
        }
    }

    function anchorOfEvent(event, list) {
        for (var node = event.target; node && node !== list; node = node.parentNode) {
            if (node.className === "anchor")
                return anchors[Number(node.getAttribute("data-index"))] || null;
        }
        return null;
    }

    function start() {
        for (var k = 0; k < kinds.length; ++k) {
            bridge.setText(document.querySelector(".tab[data-tab=\"" + kinds[k] + "\"] .label"), texts.tabs[kinds[k]]);
            var panel = byId("panel-" + kinds[k]);
            panel.addEventListener("click", onPanelClick);
            panel.addEventListener("dblclick", onPanelDoubleClick);
            panel.addEventListener("scroll", onPanelScroll.bind(null, kinds[k]));
        }
        var tabs = document.querySelectorAll(".tab");
        for (var i = 0; i < tabs.length; ++i) {
            tabs[i].addEventListener("click", function () { selectTab(this.getAttribute("data-tab")); });
        }
        bridge.setText(byId("createBtn"), texts.create);
        byId("createBtn").addEventListener("click", createRoom);
        bridge.setText(byId("searchBtn"), texts.search);
        byId("searchInput").placeholder = texts.searchHint;
        byId("searchBtn").addEventListener("click", search);
        byId("searchInput").addEventListener("keydown", function (event) {
            if (event.keyCode === 13) {
                event.preventDefault();
                search();
            }
        });
        byId("searchInput").addEventListener("input", function () { showSearchHint(""); });
        // The hint belongs to the search field: it goes when the user turns to something else.
        byId("searchInput").addEventListener("blur", function () { showSearchHint(""); });
        byId("me").addEventListener("click", function () {
            if (me)
                ask(function (h) { return h.ShowUserInfoSet(0); }, 0);
        });
        var anchorList = byId("anchorList");
        anchorList.addEventListener("click", function (event) {
            if (event.target.getAttribute && event.target.getAttribute("data-action") === "enter")
                enterAnchorRoom(anchorOfEvent(event, anchorList));
        });
        anchorList.addEventListener("dblclick", function (event) {
            if (event.target.tagName !== "BUTTON")
                enterAnchorRoom(anchorOfEvent(event, anchorList));
        });
        bridge.setText(byId("anchorsTitle"), texts.anchors);
        bridge.setText(byId("msgLabel"), texts.messages);
        byId("msgBtn").addEventListener("click", function () {
            // The client places its unread list this far above the window's bottom edge: over this bar.
            var height = byId("footer").offsetHeight;
            ask(function (h) { return h.showunreadmsg(height); }, 0);
        });
        bridge.setText(byId("loadingText"), texts.loading);
        renderAll();
        document.body.classList.add("ready");
    }

    bridge.ready(start);

    return {
        load: function () {
            readMe();
            for (var k = 0; k < kinds.length; ++k)
                readList(kinds[k]);
            readAnchors();
            renderAll();
            loaded = !!hall() && me !== null;
            return loaded;
        },
        isLoaded: function () { return loaded; },
        setLoading: function (on) {
            if (on)
                document.body.classList.add("loading");
            else
                document.body.classList.remove("loading");
        },
        addOwnRoom: function (zid, encodedName, desc, members, image, addMissing) {
            var id = toId(zid);
            if (!id)
                return;
            var name = str(ask(function (h) { return h.base64decode_string(str(encodedName)); }, ""));
            var fields = { name: name, desc: str(desc), members: toCount(members), image: str(image) };
            var found = false;
            // The picture of a public room is its cover, which these values do not carry.
            eachZone(id, ["mine", "saved", "recent"], function (zone) {
                zone.name = fields.name;
                zone.desc = fields.desc;
                zone.members = fields.members;
                zone.image = fields.image;
                if (lists.mine.indexOf(zone) >= 0)
                    found = true;
            });
            eachZone(id, ["public"], function (zone) {
                zone.name = fields.name;
                zone.desc = fields.desc;
                zone.members = fields.members;
            });
            if (!found && addMissing)
                lists.mine.push({ id: id, name: fields.name, members: fields.members, desc: fields.desc, image: fields.image });
            for (var k = 0; k < kinds.length; ++k)
                renderList(kinds[k]);
        },
        deleteOwnRoom: function (zid) {
            var id = toId(zid), rooms = [];
            for (var i = 0; i < lists.mine.length; ++i) {
                if (lists.mine[i].id !== id)
                    rooms.push(lists.mine[i]);
            }
            lists.mine = rooms;
            renderList("mine");
        },
        setNumbers: function (text) {
            // The numbers of thousands of rooms come at once: one pass over the lists and the drawn cards. A
            // later item for the same room wins.
            var numbers = Object.create(null), any = false;
            var items = str(text).split("|");
            var item = /^([0-9]+):([0-9]+)$/;
            for (var i = 0; i < items.length; ++i) {
                var pair = item.exec(items[i]);
                var id = pair ? toId(pair[1]) : 0;
                if (id) {
                    numbers[id] = toCount(pair[2]);
                    any = true;
                }
            }
            if (!any)
                return;
            for (var k = 0; k < kinds.length; ++k) {
                var rooms = lists[kinds[k]];
                for (var r = 0; r < rooms.length; ++r) {
                    if (rooms[r].id in numbers)
                        rooms[r].members = numbers[rooms[r].id];
                }
            }
            var cards = document.querySelectorAll(".panel .card");
            for (var c = 0; c < cards.length; ++c) {
                var zid = toId(cards[c].getAttribute("data-zid"));
                if (zid in numbers)
                    bridge.setText(cards[c].querySelector(".num"), String(numbers[zid]));
            }
        },
        savedChanged: function (zid, saved) {
            var id = toId(zid);
            readList("saved");
            if (saved && id && !isSaved(id)) {
                var zone = zoneFromMap(ask(function (h) { return h.get_myzone_on_id(id); }, null));
                if (zone)
                    lists.saved.push(zone);
            }
            if (!saved && id) {
                var rooms = [];
                for (var i = 0; i < lists.saved.length; ++i) {
                    if (lists.saved[i].id !== id)
                        rooms.push(lists.saved[i]);
                }
                lists.saved = rooms;
            }
            for (var k = 0; k < kinds.length; ++k)
                renderList(kinds[k]);
        },
        reloadRecent: function () {
            readList("recent");
            renderList("recent");
        },
        reloadAnchors: function () {
            readAnchors();
            renderAnchors();
        },
        setRoomPicture: function (zid, path, cover) {
            var id = toId(zid);
            if (!id)
                return;
            var only = cover ? ["public"] : ["mine", "saved", "recent"];
            eachZone(id, only, function (zone) { zone.image = str(path); });
            var cards = cardsOf(id, only);
            for (var i = 0; i < cards.length; ++i)
                setPicture(cards[i].querySelector(".pic"), path, defaultRoomPicture);
        },
        setExperience: function (value) {
            if (!me)
                return;
            me.experience = toCount(value);
            renderExperience();
        },
        setOwnPicture: function (path) {
            if (!me)
                return;
            me.image = str(path);
            setPicture(byId("meAvatar"), me.image, me.sex === 1 ? "images/hall/pic.png" : "images/hall/female.png");
        },
        setUnread: function (flag) {
            var button = byId("msgBtn");
            button.className = flag === "2" ? "unread flash" : (flag === "1" ? "unread" : "");
        },
        roomInfoSaved: function (result, text) {
            if (str(result) === "0")
                setStatus(texts.roomSaved, false);
            else
                setStatus(str(text) || texts.roomNotSaved, true);
        }
    };
})();

// ---- Called by the client ----

// Reads every list and the own user from the page object; 1 when the own user's data were there.
function on_load_data() {
    return hallPage.load() ? 1 : 0;
}

// "1" while a room is being entered, searched or asked for, "0" when that is over.
function on_show_loading(flag) {
    hallPage.setLoading(String(flag) === "1");
}

// A room of the user's own was created: zone id, Base64 name, description, members, picture path.
function on_update_myroom_list(zid, name, desc, members, image) {
    hallPage.addOwnRoom(zid, name, desc, members, image, true);
}

// A room of the user's own changed; the same values.
function on_update_myroom_info(zid, name, desc, members, image) {
    hallPage.addOwnRoom(zid, name, desc, members, image, false);
}

function on_delete_myroom(zid) {
    hallPage.deleteOwnRoom(zid);
}

// Member numbers as "zone:number" items joined by "|".
function on_time_refeash_zonenum(text) {
    hallPage.setNumbers(text);
}

function on_zone_saved(zid) {
    hallPage.savedChanged(zid, true);
}

function on_zone_unsaved(zid) {
    hallPage.savedChanged(zid, false);
}

// A room was entered: it heads the recent list now.
function on_insert_recently_list() {
    hallPage.reloadRecent();
}

// The anchor rooms changed.
function on_update_proom() {
    hallPage.reloadAnchors();
}

function on_roomimage_complete(zid, path) {
    hallPage.setRoomPicture(zid, path, false);
}

function on_room_coverimage_complete(zid, path) {
    hallPage.setRoomPicture(zid, path, true);
}

function on_myheadimage_complete(path) {
    hallPage.setOwnPicture(path);
}

function update_score_grade(value) {
    hallPage.setExperience(value);
}

// The result of a change of room information: "0" and an empty text, or a result and its text.
function on_save_roominfo(result, text) {
    hallPage.roomInfoSaved(result, text);
}

// Unread messages: "2" something new arrived, "1" the list was shown, "0" nothing is left.
function msgflash(flag) {
    hallPage.setUnread(String(flag));
}

function on_zoneinfo_complete() {
    return hallPage.isLoaded();
}
