// The room's bottom bar: the speaker, microphone and music switches with their volume pop-up, the music
// buttons, the talk mode, the audio check, the unread-message badge and leaving the room. Clicks go to the
// page object "roombottom"; the client calls the functions below to show its state. Texts from the client go
// in as text only.
var floatbar = (function () {
    var devices = ["speaker", "microphone", "music"];
    var state = { on: [true, true, true], levels: [0, 0], keyMode: 0, keyName: "F2", flashing: false };

    function logic() {
        return bridge.object("roombottom");
    }

    function call(slot) {
        var object = logic();
        if (!object || typeof object[slot] !== "function")
            return undefined;
        return object[slot].apply(object, Array.prototype.slice.call(arguments, 1));
    }

    function element(id) {
        return document.getElementById(id);
    }

    function showDevice(type) {
        var button = element(devices[type]);
        if (button)
            button.className = state.on[type] ? "device" : "device off";
    }

    function showKeyMode() {
        bridge.setText(element("keymode"), state.keyMode === 1 ? "Hold " + state.keyName : "Auto talk");
        element("keymode").title = state.keyMode === 1 ? "Talk while " + state.keyName + " is held" : "Talk freely";
    }

    function readKeyMode() {
        var mode = call("get_audio_keymode");
        if (!mode)
            return;
        state.keyMode = bridge.number(mode.keytype, 0);
        state.keyName = mode.keyname ? String(mode.keyname) : "F2";
        showKeyMode();
    }

    function readDevices() {
        for (var type = 0; type < 3; ++type) {
            var on = call("is_mute", type);
            if (on !== undefined)
                state.on[type] = !!on;
            showDevice(type);
        }
    }

    function bind() {
        devices.forEach(function (name, type) {
            var button = element(name);
            button.addEventListener("click", function () {
                call("set_mute", type, !state.on[type]);
                var on = call("is_mute", type);
                if (on !== undefined)
                    state.on[type] = !!on;
                showDevice(type);
            });
            button.addEventListener("mouseenter", function () { call("btnSlider_show", type); });
            button.addEventListener("mouseleave", function () { call("btnSlider_hide", type); });
        });
        element("playmusic").addEventListener("click", function () {
            // The answer says the state changed; the client may already have shown the stop during the call, so
            // the new state is the opposite of the one before the click, not of the one after it.
            var wasPlaying = element("playmusic").classList.contains("playing");
            if (call("btn_play_bgmusic_click"))
                element("playmusic").classList.toggle("playing", !wasPlaying);
        });
        element("musicsource").addEventListener("click", function () { call("btn_play_device_click"); });
        element("keymode").addEventListener("click", function () { call("btn_key_mode_click"); });
        element("keytoggle").addEventListener("click", function () {
            call("change_audio_keymode");
            readKeyMode();
        });
        element("audiocheck").addEventListener("click", function () { call("btn_audio_check_click"); });
        element("unread").addEventListener("click", function () {
            call("showunreadmsg", document.documentElement.clientHeight);
        });
        element("exit").addEventListener("click", function () { call("exit_room"); });
    }

    bridge.ready(function () {
        bind();
        readDevices();
        readKeyMode();
    });

    return {
        state: state,
        // type 0 speaker, 1 microphone, 2 music; on 1 or 0.
        setDevice: function (type, on) {
            type = bridge.number(type, -1);
            if (type < 0 || type > 2)
                return;
            state.on[type] = bridge.number(on, 0) !== 0;
            showDevice(type);
        },
        reset: function () {
            readDevices();
        },
        setVolume: function (type, value) {
            type = bridge.number(type, -1);
            if (type < 0 || type > 2)
                return;
            var label = element(devices[type]);
            label.title = "Volume " + bridge.number(value, 0);
            state.on[type] = true;
            showDevice(type);
        },
        setLevel: function (type, level) {
            type = bridge.number(type, -1);
            if (type !== 0 && type !== 1)
                return;
            level = Math.max(0, Math.min(100, bridge.number(level, 0)));
            state.levels[type] = level;
            element(type === 0 ? "speakerlevel" : "miclevel").style.width = level + "%";
        },
        setKeyMode: function (type, code, name) {
            state.keyMode = bridge.number(type, 0);
            state.keyName = name ? String(name) : "F2";
            showKeyMode();
        },
        setMusicPlaying: function (playing) {
            element("playmusic").classList.toggle("playing", !!playing);
        },
        setMusicButton: function (type, on) {
            if (bridge.number(type, 0) === 1)
                element("playmusic").disabled = bridge.number(on, 0) === 0;
        },
        flash: function (flag) {
            state.flashing = bridge.number(flag, 0) !== 0;
            element("unread").className = state.flashing ? "flash" : "";
        }
    };
})();

// The functions the client calls.
function volumeNewState(type, on) { floatbar.setDevice(type, on); }
function resetStatus() { floatbar.reset(); }
function on_refresh_audio_volume(type, value) { floatbar.setVolume(type, value); }
function on_refresh_device_dynamic_vol(type, level) { floatbar.setLevel(type, level); }
function on_update_keymode(type, code, name) { floatbar.setKeyMode(type, code, name); }
function change_popup_music_status() { floatbar.setMusicPlaying(false); }
function change_music_button_state(type, on) { floatbar.setMusicButton(type, on); }
function on_stop_playmusic() { floatbar.setMusicPlaying(false); }
// Called with 1 once a change of the music source has started the music again.
function reset_play_music_stauts(flag) { floatbar.setMusicPlaying(bridge.number(flag, 0) === 1); }
function msgflash(flag) { floatbar.flash(flag); }
// The group's mic mode (1 free, 2 chain, 3 timed); the bar shows nothing of it, the room's label does.
function notify_mic_mode(mode) { floatbar.micMode = bridge.number(mode, 0); }
