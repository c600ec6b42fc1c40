// The account dialog's pages: the tabs, the profile, the rooms list and, on the own page, the settings. Every text
// from the client goes in as text.
var account = {
    info: null,

    object: function () { return bridge.object("userinfo"); },

    showTab: function (index) {
        var tabs = document.querySelectorAll("#tabs div");
        for (var i = 0; i < tabs.length; ++i) {
            var on = Number(tabs[i].getAttribute("data-tab")) === index;
            tabs[i].className = on ? "current" : "";
            document.getElementById(tabs[i].getAttribute("data-panel")).className = "panel" + (on ? " current" : "");
        }
    },

    initTabs: function (start) {
        var tabs = document.querySelectorAll("#tabs div");
        for (var i = 0; i < tabs.length; ++i)
            tabs[i].addEventListener("click", account.showTab.bind(null, Number(tabs[i].getAttribute("data-tab"))));
        var found = document.querySelector("#tabs div[data-tab='" + start + "']");
        account.showTab(found ? start : 0);
    },

    setText: function (id, text) {
        var element = document.getElementById(id);
        if (element)
            bridge.setText(element, text);
    },

    // The user's picture; until it loads, and when it cannot, the hall's picture for the user's sex.
    setHead: function (path) {
        var head = document.getElementById("head");
        var male = !account.info || bridge.number(account.info.bUserSex, 1) !== 0;
        head.style.backgroundImage = "url(images/hall/" + (male ? "pic.png" : "female.png") + ")";
        var file = bridge.fileUrl(path);
        if (!file)
            return;
        var probe = new Image();
        probe.onload = function () { head.style.backgroundImage = "url(" + JSON.stringify(file) + ")"; };
        probe.src = file;
    },

    // Hides the rows of the profile whose every value is empty: a user may have no account name or location.
    // The user's awards as their pictures, each with its tip; the row stays empty without any.
    showAwards: function (info) {
        var box = document.getElementById("awards");
        if (!box)
            return;
        var files = info.award || [];
        var tips = info.awardtips || [];
        for (var i = 0; i < files.length; ++i) {
            var picture = document.createElement("img");
            picture.className = "award";
            picture.src = bridge.fileUrl(files[i]);
            picture.title = String(tips[i] || "");
            box.appendChild(picture);
        }
    },

    hideEmptyRows: function () {
        var rows = document.querySelectorAll("#profile .row");
        for (var i = 0; i < rows.length; ++i) {
            var values = rows[i].querySelectorAll(".value");
            var empty = values.length > 0;
            for (var j = 0; j < values.length; ++j) {
                var none = values[j].textContent === "" && !values[j].firstElementChild;
                empty = empty && none;
                // An empty value beside a filled one keeps its place, so the columns stay lined up.
                var name = values[j].previousElementSibling;
                values[j].style.visibility = none ? "hidden" : "";
                if (name && name.tagName === "LABEL")
                    name.style.visibility = none ? "hidden" : "";
            }
            rows[i].style.display = empty ? "none" : "";
        }
    },

    // The user's rooms, each with enter, view and save; the own page also offers leaving a member room.
    fillRooms: function (self) {
        account.roomsOfSelf = self;
        var logic = account.object();
        var table = document.getElementById("rooms");
        while (table.firstChild)
            table.removeChild(table.firstChild);
        var count = bridge.number(logic.get_myroom_count(), 0);
        for (var i = 0; i < count; ++i) {
            var room = logic.get_myroominfo_by_index(i) || {};
            if (room.zoneid === undefined)
                continue;
            var zone = bridge.number(room.zoneid, 0);
            var row = table.insertRow(-1);
            row.id = "room" + zone;
            var name = row.insertCell(-1);
            if (room.idtimage) {
                var icon = document.createElement("img");
                icon.src = "images/identity/" + room.idtimage;
                name.appendChild(icon);
            }
            name.appendChild(document.createTextNode(String(room.zonename)));
            bridge.setText(row.insertCell(-1), "ID " + zone);
            var actions = row.insertCell(-1);
            account.button(actions, "Enter", function (z) { logic.enter_room(z); }.bind(null, zone));
            account.button(actions, "View", function (z) { logic.view_room(z); }.bind(null, zone));
            var collected = logic.is_collected_room(zone);
            // The engine answers a save or unsave later; until then the button waits, so it is not sent twice.
            account.button(actions, collected ? "Unsave" : "Save", function (z, c, event) {
                event.target.disabled = true;
                if (c) logic.uncollect_room(z); else logic.collect_room(z);
            }.bind(null, zone, collected));
            if (self && bridge.number(room.indentity, 0) > 0 && bridge.number(room.indentity, 0) < 16)
                account.button(actions, "Leave", function (z, id) { logic.release_member_room(z, id); }.bind(null, zone, bridge.number(room.indentity, 0)));
        }
        account.setText("roomCount", count + " room(s)");
    },

    button: function (cell, caption, onClick) {
        var b = document.createElement("button");
        b.type = "button";
        b.className = "secondary";
        bridge.setText(b, caption);
        b.addEventListener("click", onClick);
        cell.appendChild(b);
    },

    fillProfile: function () {
        var info = account.object().get_user_info() || {};
        account.info = info;
        account.setText("account", info.wszUserName);
        // An age of 0 without a birth date is one the user never gave; born this year, it is 0.
        var age = bridge.number(info.uAge, 0);
        account.setText("age", age > 0 || info.szBirthDate ? age : "");
        account.setText("experience", info.uExperience);
        account.setText("popularity", info.popularity);
        account.setText("charm", info.charm);
        account.setHead(info.szImgExt);
        return info;
    }
};

// Called by the client with the user's picture once it is ready to be shown, or "" for the default picture.
function on_head_picture(path) {
    account.setHead(path);
}

// Called by the client when the engine answered a save or unsave of a room ("0" done): the rooms list shows
// each room's saved state as it is now.
function on_collect_room_res(result, unused) {
    account.fillRooms(account.roomsOfSelf);
}
function on_uncollect_room_res(result, unused) {
    account.fillRooms(account.roomsOfSelf);
}
