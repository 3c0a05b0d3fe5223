// The show's data, which slidepub-export writes into the shipped script at
// the marker of show.js; each case sets the slides it plays.
window.g_slides = [];
window.g_endless = false;
window.g_slideOf = "Slide %d of %d";
