# The design-based figures of `mensor-survey stats --design cluster` against
# R's survey package, on generated two-stage cluster surveys with sampling
# weights: every line with two clusters or more, every figure to 1e-9
# relative.
#
# Rscript design_check.R MENSOR_SURVEY PROGRAM_FOLDER LANGUAGE_FILE
suppressPackageStartupMessages(library(survey))
options(survey.lonely.psu = "fail", warn = 1)

args <- commandArgs(trailingOnly = TRUE)
tool <- args[1]
home <- tempfile("mensor-r-")
dir.create(home)
for (f in c("mensor_qor2005.dat", "mensor_qor2005_more.dat"))
  stopifnot(file.copy(file.path(args[2], f), home))
stopifnot(file.copy(args[3], home))
Sys.setenv(MENSOR_HOME = home, LC_ALL = "C")

run <- function(...) {
  out <- suppressWarnings(system2(tool, c(...), stdout = TRUE, stderr = FALSE))
  status <- attr(out, "status")
  if (!is.null(status) && status != 0) stop("mensor-survey ", paste(...), ": exit ", status)
  out
}
tsv <- function(lines) read.delim(text = paste(lines, collapse = "\n"), colClasses = "character",
                                  check.names = FALSE, na.strings = character())
num <- function(x) ifelse(x == "", NA_real_, as.numeric(x))

# Children of `clusters` clusters of 4 to 30, with a cluster effect on
# weight and height, oedema in 2 %, a sampling weight per cluster (and a few
# rows without one, and a few without a cluster).
generate <- function(clusters) {
  rows <- list()
  for (c in seq_len(clusters)) {
    n <- sample(4:30, 1)
    effect <- rnorm(1, 0, 0.5)
    age <- round(runif(n, 0, 59.9), 1)
    sex <- sample(c("m", "f"), n, replace = TRUE)
    length <- 50 + 40 * (age / 60)^0.6 * 1.2 + rnorm(n, 0, 3) + 2 * effect
    weight <- pmax(2.5, 3.3 + 0.35 * age^0.85 + rnorm(n, 0, 1) + effect)
    rows[[c]] <- data.frame(
      cluster = as.character(c), sex = sex, age = age, weight = round(weight, 1),
      height = round(length, 1), measure = ifelse(age < 24, "l", "h"),
      oedema = ifelse(runif(n) < 0.02, "y", "n"),
      wt = as.character(round(runif(1, 20, 400), 2)))
  }
  d <- do.call(rbind, rows)
  d$wt[sample(nrow(d), 3)] <- ""
  d$cluster[sample(nrow(d), 2)] <- ""
  d
}

limits <- list(WHZ = c(-5, 5), HAZ = c(-6, 6), WAZ = c(-6, 5), BAZ = c(-5, 5))
long <- c(WHZ = TRUE, HAZ = FALSE, WAZ = FALSE, BAZ = TRUE)
counts <- c("L3", "L2", "H1", "H2", "H3")
checked <- 0
failures <- 0

compare <- function(what, got, want) {
  checked <<- checked + 1
  if (is.na(want) != is.na(got) ||
      (!is.na(want) && abs(got - want) > 1e-9 * abs(want) + 1e-15)) {
    failures <<- failures + 1
    if (failures <= 20) cat(sprintf("%s: mensor %.17g, R %.17g\n", what, got, want))
  }
}

set.seed(2005)
for (survey in 1:3) {
  d <- generate(c(30, 12, 4)[survey])
  csv <- file.path(home, sprintf("survey%d.csv", survey))
  qns <- file.path(home, sprintf("survey%d.qns", survey))
  names(d)[names(d) == "wt"] <- "Wt factor"
  write.csv(d, csv, row.names = FALSE, quote = FALSE)
  run("import", csv, qns)
  table <- tsv(run("table", qns))
  stats <- tsv(run("stats", "--design", "cluster", qns))

  months <- num(table$Months)
  w <- ifelse(table[["Wt factor"]] == "", 1, num(table[["Wt factor"]]))
  ids <- ifelse(table$Cluster == "", paste0("row", seq_len(nrow(table))), table$Cluster)

  for (i in seq_len(nrow(stats))) {
    s <- stats[i, ]
    k <- s$indicator
    if (!(k %in% names(limits)) || startsWith(s$set, "cluster")) next
    z <- num(table[[k]])
    zValid <- ifelse(is.na(z), 0, z)
    valid <- zValid >= limits[[k]][1] & zValid <= abs(limits[[k]][2]) & months < 60
    selected <- valid & switch(s$set, all = TRUE, boys = table$Sex == "m",
                               girls = table$Sex == "f")
    if (s$age_group != "total" || k == "HAZ") {
      range <- if (s$age_group == "total") c(0, 60) else as.numeric(strsplit(s$age_group, "-")[[1]])
      selected <- selected & !is.na(months) & months >= range[1] & months < range[2] + 1
    }
    oedemaCase <- k != "HAZ" & table$Oedema == "y"
    inT <- selected & !oedemaCase & !is.na(z)
    inPass <- selected & (oedemaCase | !is.na(z))
    where <- sprintf("survey %d, %s %s %s", survey, k, s$set, s$age_group)
    compare(paste(where, "n_children"), num(s$n_children), sum(inPass))
    compare(paste(where, "clusters"), num(s$clusters), length(unique(ids[inPass])))
    if (length(unique(ids[inPass])) < 2) next

    pass <- data.frame(id = ids[inPass], w = w[inPass], z = z[inPass], oedema = oedemaCase[inPass])
    design <- svydesign(ids = ~id, weights = ~w, data = pass)
    below <- function(limit) ifelse(pass$oedema, 1, as.numeric(pass$z < limit))
    above <- function(limit) ifelse(pass$oedema, 0, as.numeric(pass$z > limit))
    ys <- list(L3 = below(-3), L2 = below(-2), H1 = above(1), H2 = above(2), H3 = above(3))
    for (x in counts[seq_len(if (long[[k]]) 5 else 2)]) {
      design <- update(design, y = ys[[x]])
      m <- svymean(~y, design, deff = "replace")
      p <- unname(coef(m))
      compare(paste(where, "dp", x), num(s[[paste0("dp_", x)]]), p)
      compare(paste(where, "dse", x), num(s[[paste0("dse_", x)]]), unname(SE(m)[1]))
      if (any(ys[[x]] == 1) && any(ys[[x]] == 0)) {
        compare(paste(where, "deff", x), num(s[[paste0("deff_", x)]]), unname(deff(m)))
        # svyciprop's logit interval is that of the logistic model y ~ 1,
        # fitted here to convergence (its own fit stops at glm's 1e-8, a
        # few 1e-8 off in the bounds).
        fit <- svyglm(y ~ 1, design, family = quasibinomial,
                      control = glm.control(epsilon = 1e-13, maxit = 100))
        half <- qt(0.975, degf(design)) * unname(SE(fit)[1])
        bounds <- plogis(unname(coef(fit)) + c(-half, half))
        compare(paste(where, "dlo", x), num(s[[paste0("dlo_", x)]]), bounds[1])
        compare(paste(where, "dhi", x), num(s[[paste0("dhi_", x)]]), bounds[2])
        # (With two clusters svyciprop's bounds can come out 0 and NaN where
        # the model's are 1e-10 and 1 to double precision.)
        ci <- unname(attr(suppressWarnings(svyciprop(~y, design, method = "logit")), "ci"))
        if (all(is.finite(ci)) && any(abs(ci - bounds) > 1e-6 * bounds)) {
          failures <- failures + 1
          cat(where, x, ": svyciprop gives", ci, ", the model", bounds, "\n")
        }
      } else {
        compare(paste(where, "dlo", x, "(none)"), num(s[[paste0("dlo_", x)]]), NA)
      }
    }

    scored <- subset(pass, !oedema)
    if (length(unique(scored$id)) < 2) next
    meanDesign <- svydesign(ids = ~id, weights = ~w, data = scored)
    m <- svymean(~z, meanDesign, deff = "replace")
    t <- qt(0.975, degf(meanDesign))
    compare(paste(where, "dmean"), num(s$dmean), unname(coef(m)))
    compare(paste(where, "dmean_se"), num(s$dmean_se), unname(SE(m)[1]))
    compare(paste(where, "dmean_deff"), num(s$dmean_deff), unname(deff(m)))
    compare(paste(where, "dmean_lo"), num(s$dmean_lo), unname(coef(m) - t * SE(m)[1]))
    compare(paste(where, "dmean_hi"), num(s$dmean_hi), unname(coef(m) + t * SE(m)[1]))
  }
}

unlink(home, recursive = TRUE)
cat(sprintf("%d figures compared with R's survey package, %d differ\n", checked, failures))
if (checked == 0 || failures > 0) quit(status = 1)
