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
    }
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
// The loading veil of a dialog page: "1" shows it, anything else hides it.
bridge.loading = function (flag) {
    var veil = document.getElementById("loading");
    if (veil)
        veil.className = String(flag) === "1" ? "on" : "";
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
